/*
 * Keeps a stack of screens held by shared pointer, marks itself their parent, and moves between
 * the old and new top with one transition. Every change first jumps any running slide to its end,
 * updates stack_ at once, then calls transition(). That call places the incoming view, sends
 * appearance callbacks when this controller has appeared, and either slides both views over the
 * push duration or finishes at once. Screens that left the stack are detached only at the end, and
 * only if they are not on the stack again by then.
 */
#include "NavigationController.h"

#include <QWidget>
#include <QtGlobal>
#include <algorithm>

namespace vireloom {

namespace {
bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const ViewController* screen) {
    return std::any_of(list.begin(), list.end(), [screen](const auto& s) { return s.get() == screen; });
}
}  // namespace

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (root) {
        adopt(root);
        stack_.push_back(std::move(root));
    }
}

// Clears each screen's back-pointer, since a screen held elsewhere can outlive this controller.
NavigationController::~NavigationController() {
    for (auto& s : stack_) s->parent_ = nullptr;
}

void NavigationController::adopt(const std::shared_ptr<ViewController>& screen) { screen->parent_ = this; }

ViewController* NavigationController::visibleViewController() const {
    if (auto* presented = presentedViewController()) return presented;
    return topViewController();
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> screen, bool animated) {
    // A screen that has a parent, a presenter or a window of its own is refused, as its view
    // already sits elsewhere.
    if (!screen || contains(stack_, screen.get()) || screen->parent_ || screen->presenting_ || screen->window_) {
        qWarning("push: the screen is already shown elsewhere");
        return;
    }
    // Jumps a running slide to its last frame before the stack changes again.
    finishTransition();
    auto from = stack_.empty() ? nullptr : stack_.back();
    adopt(screen);
    stack_.push_back(screen);
    transition(std::move(from), std::move(screen), true, animated, {});
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    // The root is never popped: with one screen or none, nothing happens and null comes back.
    if (stack_.size() <= 1) return nullptr;
    finishTransition();
    auto popped = stack_.back();
    stack_.pop_back();
    transition(popped, stack_.back(), false, animated, {popped});
    return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (stack_.size() <= 1) return {};
    finishTransition();
    auto from = stack_.back();
    std::vector<std::shared_ptr<ViewController>> removed(stack_.begin() + 1, stack_.end());
    stack_.resize(1);
    transition(std::move(from), stack_.back(), false, animated, removed);
    return removed;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> screens, bool animated) {
    finishTransition();
    // Null entries are dropped, so a list of only nulls empties the stack and leaves no incoming
    // screen.
    std::erase(screens, nullptr);
    auto from = stack_.empty() ? nullptr : stack_.back();
    std::vector<std::shared_ptr<ViewController>> removed;
    for (auto& s : stack_)
        if (!contains(screens, s.get())) removed.push_back(s);
    auto to = screens.empty() ? nullptr : screens.back();
    // A top that was already on the stack comes back as after a pop; a new one slides in.
    const bool forward = !(to && contains(stack_, to.get()));
    stack_ = std::move(screens);
    for (auto& s : stack_) adopt(s);
    transition(std::move(from), std::move(to), forward, animated, std::move(removed));
}

void NavigationController::transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                                      bool forward, bool animated, std::vector<std::shared_ptr<ViewController>> removed) {
    auto detach = [this](const std::vector<std::shared_ptr<ViewController>>& gone) {
        for (auto& s : gone) {
            // A screen that is on the stack again by the time this runs keeps its parent and its
            // view.
            if (contains(stack_, s.get())) continue;
            if (s->parent_ == this) s->parent_ = nullptr;
            if (auto* v = s->view_.data(); v && isViewLoaded() && v->parentWidget() == view()) {
                v->hide();
                v->setParent(nullptr);
            }
        }
    };
    // Without a loaded view, or with the same top, nothing moves: only the removed screens are let
    // go.
    if (!isViewLoaded() || from == to) {
        detach(removed);
        return;
    }
    QWidget* container = view();
    const QRect r = container->rect();
    // Sliding needs both an outgoing and an incoming view, so pushing onto an empty stack or
    // clearing it is immediate.
    animated = animated && animationsEnabled_ && from && to;
    if (to) {
        QWidget* v = to->view();
        if (v->parentWidget() != container) v->setParent(container);
        // A screen that slides in shows first at its first place, beside the window: what it keeps for
        // the part of it on show (a list's cells) is made as that part comes into sight.
        v->setGeometry(animated && forward ? r.translated(r.width(), 0) : r);
        v->show();
        v->raise();
    }
    // On a pop the outgoing view stays on top and slides off to the right, uncovering the one
    // below.
    if (from && !forward) from->view()->raise();
    // Appearance callbacks go out only once this controller has itself appeared; each token pairs
    // a begin with its end.
    const bool live = appearance_ == Appearance::appeared;
    const int fromToken = live && from ? from->beginAppearanceTransition(false, animated) : 0;
    const int toToken = live && to ? to->beginAppearanceTransition(true, animated) : 0;
    // Weak: the animation that runs `end` belongs to this controller, which must not keep itself alive
    // through it when it goes mid-transition (its window closed, say).
    std::weak_ptr<NavigationController> weakSelf = std::static_pointer_cast<NavigationController>(shared_from_this());
    auto end = [weakSelf, from, to, removed, live, fromToken, toToken, detach] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (from && from->view_) {
            from->view_->move(0, 0);
            // The outgoing view hides unless it is the top again, as when a later change brought
            // it back.
            if (self->stack_.empty() || from != self->stack_.back()) from->view_->hide();
        }
        if (to && to->view_) to->view_->move(0, 0);
        detach(removed);
        if (live && from) from->endAppearanceTransition(fromToken);
        if (live && to) to->endAppearanceTransition(toToken);
    };
    if (!animated) {
        end();
        return;
    }
    QPointer<QWidget> fromView = from->view(), toView = to->view();
    // Example: at width 400 and p 0.5 going forward, the new view sits at x 200 and the old one at
    // -60, moving at 30 percent of its speed.
    transition_.onChange([fromView, toView, forward, r](double p) {
        const int w = r.width();
        if (forward) {
            if (toView) toView->move(static_cast<int>(w * (1 - p)), 0);
            if (fromView) fromView->move(static_cast<int>(-w * 0.3 * p), 0);
        } else {
            if (fromView) fromView->move(static_cast<int>(w * p), 0);
            if (toView) toView->move(static_cast<int>(-w * 0.3 * (1 - p)), 0);
        }
    });
    // Both views take their first places before the window paints again: the incoming one would
    // otherwise show whole, where it was laid out, for a frame before it slides in.
    transition_.setValue(0);
    // end runs when the animation completes, whatever flag it reports.
    transition_.animateTo(1, TransitionDurations::push, AnimationCurve::easeInOut, [end](bool) { end(); });
}

void NavigationController::finishTransition() {
    if (transition_.isAnimating()) transition_.setValue(1);
}

void NavigationController::viewDidLoad() {
    if (auto* top = topViewController()) {
        QWidget* v = top->view();
        v->setParent(view());
        v->setGeometry(view()->rect());
        v->show();
    }
}

void NavigationController::viewDidLayoutSubviews() {
    // During a slide the views' x positions belong to the animation; setting their geometry here
    // would snap them into place.
    if (isTransitioning()) return;
    if (auto* top = topViewController(); top && top->isViewLoaded()) top->view()->setGeometry(view()->rect());
}

}  // namespace vireloom
