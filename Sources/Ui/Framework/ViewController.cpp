/*
 * Runs a screen's lifecycle and its modal presentation. view() builds the root lazily and watches
 * it for resizes. Containment walks parent_ upward, and the top-level container (host) holds all
 * presentation state, so any child that presents or dismisses acts through it. Appearance changes
 * are begin/end pairs tagged with a counter token and forwarded to appearanceChild. present() and
 * dismissPresented() open transitions on both presenter and presented screens, then close them in
 * the container's animation callback.
 */
#include "ViewController.h"

#include <QEvent>
#include <QWidget>
#include <QtGlobal>

#include "Framework/NavigationController.h"
#include "Framework/PresentationContainer.h"
#include "Framework/Window.h"

namespace vireloom {

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // view_ is a QPointer: a view already destroyed with its parent reads null here and is not
    // deleted twice.
    if (view_) delete view_.data();
}

bool ViewController::isViewLoaded() const { return view_ != nullptr; }

QWidget* ViewController::view() {
    if (!view_) {
        // view_ is set before viewDidLoad runs, so a hook that calls view() gets this widget
        // instead of building another.
        view_ = loadView();
        view_->installEventFilter(this);
        viewDidLoad();
    }
    return view_;
}

QWidget* ViewController::loadView() { return new QWidget; }

bool ViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Resize) viewDidLayoutSubviews();
    return QObject::eventFilter(watched, event);
}

NavigationController* ViewController::navigationController() const {
    // The search starts at the parent, so a navigation controller never returns itself.
    for (auto* p = parent_; p; p = p->parent_) {
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    }
    return nullptr;
}

ViewController* ViewController::host() {
    auto* h = this;
    while (h->parent_) h = h->parent_;
    return h;
}

const ViewController* ViewController::host() const { return const_cast<ViewController*>(this)->host(); }

ViewController* ViewController::presentingViewController() const { return host()->presenting_; }

ViewController* ViewController::presentedViewController() const { return host()->presented_.get(); }

std::shared_ptr<ViewController> ViewController::presentedShared() const { return host()->presented_; }

Window* ViewController::window() const {
    const auto* h = host();
    if (h->window_) return h->window_;
    // A presented screen's window is the parent widget of its presentation container.
    if (h->container_) return qobject_cast<Window*>(h->container_->parentWidget());
    return nullptr;
}

int ViewController::bottomOverlayInset() const {
    const Window* w = window();
    return w ? w->bottomOverlayInset() : 0;
}

void ViewController::followBottomOverlays(std::function<void()> relayout) {
    Window* w = window();
    // The same window again adds no second connection, keeping one relayout call per change.
    if (!w || w == followedWindow_) return;
    // Drops every connection from the old window to the view before following the new one.
    if (followedWindow_) followedWindow_->disconnect(view());
    followedWindow_ = w;
    QObject::connect(w, &Window::overlaysChanged, view(), std::move(relayout));
}

QWidget* ViewController::surface() const {
    const auto* h = host();
    if (h->window_) return h->view_;
    return h->container_;
}

ViewController* ViewController::topMost(ViewController* screen) {
    if (!screen) return nullptr;
    if (auto* nav = dynamic_cast<NavigationController*>(screen)) return topMost(nav->visibleViewController());
    if (auto* presented = screen->presentedViewController()) return topMost(presented);
    return screen;
}

int ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    const auto target = appearing ? Appearance::appearing : Appearance::disappearing;
    const auto settled = appearing ? Appearance::appeared : Appearance::disappeared;
    // Already heading or settled that way: the current token is returned and no hook runs again,
    // so two begins give one will-appear.
    if (appearance_ == target || appearance_ == settled) return appearanceToken_;
    // A transition the other way is still open: finish it first so every hook stays paired.
    if (appearance_ != Appearance::appeared && appearance_ != Appearance::disappeared)
        endAppearanceTransition(appearanceToken_);
    ++appearanceToken_;
    const int token = appearanceToken_;
    appearance_ = target;
    transitionAnimated_ = animated;
    view();
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    // The forwarding to the child is then left to the newer transition.
    if (token != appearanceToken_) return token;  // a hook started another transition
    forwardedChild_.reset();
    if (auto* child = appearanceChild()) {
        // The child is held weakly, so one that is gone by the end is simply skipped.
        forwardedChild_ = child->shared_from_this();
        forwardedToken_ = child->beginAppearanceTransition(appearing, animated);
    }
    return token;
}

void ViewController::endAppearanceTransition(int token) {
    // An end for token 5 after token 6 began does nothing.
    if (token != appearanceToken_) return;
    const bool animated = transitionAnimated_;
    if (appearance_ == Appearance::appearing) {
        appearance_ = Appearance::appeared;
        viewDidAppear(animated);
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        viewDidDisappear(animated);
    } else {
        // An end with no open transition calls no hook and does not end the child either.
        return;
    }
    if (auto child = forwardedChild_.lock()) {
        forwardedChild_.reset();
        child->endAppearanceTransition(forwardedToken_);
    }
}

void ViewController::present(const std::shared_ptr<ViewController>& screen, bool animated, Completion completion) {
    if (!screen) return;
    ViewController* h = host();
    // Every presentation is made by the top-level container, so presented_ has one owner.
    if (h != this) return h->present(screen, animated, std::move(completion));
    if (presented_) {
        qWarning("present: this screen is already presenting another one");
        return;
    }
    if (screen.get() == this || screen->presenting_ || screen->parent_ || screen->window_) {
        qWarning("present: the screen is already shown elsewhere");
        return;
    }
    Window* w = window();
    // A screen not yet in a window presents in the key window.
    if (!w) w = Window::keyWindow();
    if (!w) {
        qWarning("present: no window to present in");
        return;
    }
    presented_ = screen;
    screen->presenting_ = this;
    screen->beingPresented_ = true;
    auto* container = new PresentationContainer(screen.get(), w);
    screen->container_ = container;
    w->addPresentation(container);

    const bool full = container->style() == ModalPresentationStyle::fullScreen;
    auto self = shared_from_this();
    // Only a full-screen presentation makes the presenter disappear; a sheet leaves it visible,
    // and token 0 is never ended.
    const int presenterToken = full ? beginAppearanceTransition(false, animated) : 0;
    const int token = screen->beginAppearanceTransition(true, animated);
    // The captured shared pointers keep both screens alive until the animation ends.
    container->animateIn(animated, [self, screen, full, presenterToken, token, completion = std::move(completion)] {
        screen->beingPresented_ = false;
        if (full) {
            self->endAppearanceTransition(presenterToken);
            // Nothing of the presenter shows under a full-screen screen.
            if (self->appearance_ == Appearance::disappeared && screen->presenting_ == self.get()) {
                if (auto* s = self->surface()) s->hide();
            }
        }
        screen->endAppearanceTransition(token);
        if (completion) completion();
    });
}

void ViewController::dismiss(bool animated, Completion completion) {
    ViewController* h = host();
    // Also covers a dismiss called from inside a presented chain that is already closing.
    if (h->beingDismissed_) return;  // a second close while closing changes nothing
    if (h->presented_)
        h->dismissPresented(animated, std::move(completion));
    else if (h->presenting_)
        h->presenting_->dismissPresented(animated, std::move(completion));
    else if (completion)
        completion();
}

void ViewController::dismissPresented(bool animated, Completion completion, bool presenterAppears) {
    std::vector<std::shared_ptr<ViewController>> chain;
    // The chain runs from the directly presented screen up to the topmost one.
    for (auto v = presented_; v; v = v->presented_) chain.push_back(v);
    if (chain.empty()) {
        if (completion) completion();
        return;
    }
    // From here on this screen can present again (a sheet's opener may present at once).
    presented_.reset();
    auto self = shared_from_this();
    const bool full = presenterAppears && chain.front()->container_ &&
                      chain.front()->container_->style() == ModalPresentationStyle::fullScreen;
    for (auto& v : chain) v->beingDismissed_ = true;
    std::vector<int> tokens(chain.size());
    // The topmost screen begins disappearing first, then each one below it.
    for (std::size_t i = chain.size(); i-- > 0;) tokens[i] = chain[i]->beginAppearanceTransition(false, animated);
    int presenterToken = 0;
    if (full) {
        // The surface hidden by a full-screen present is shown before the presenter's will-appear.
        if (auto* s = surface()) s->show();
        presenterToken = beginAppearanceTransition(true, animated);
    }
    // Every container but the topmost is hidden at once, so only the top one animates out.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        if (chain[i]->container_) chain[i]->container_->hide();
    }
    auto finish = [self, chain, tokens, full, presenterToken, completion = std::move(completion)] {
        // Ends run in the same topmost-first order their begins did.
        for (std::size_t i = chain.size(); i-- > 0;) chain[i]->endAppearanceTransition(tokens[i]);
        for (auto& v : chain) {
            v->beingDismissed_ = false;
            v->presenting_ = nullptr;
            v->presented_.reset();
            if (v->container_) v->container_->tearDown();
            v->container_ = nullptr;
        }
        if (full) self->endAppearanceTransition(presenterToken);
        if (completion) completion();
    };
    // The topmost container's animation decides when everything is torn down; a screen without a
    // container finishes at once.
    if (auto* c = chain.back()->container_.data())
        c->animateOut(animated, std::move(finish));
    else
        finish();
}

}  // namespace vireloom
