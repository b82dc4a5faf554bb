/*
 * Keeps a window's root screen, its presented-screen layers and its overlay views stacked in that
 * order, and tracks every live window and the key one in function-local statics. The root view is
 * lowered to the bottom; each presentation added is raised, then raiseOverlays lifts the
 * above-level overlays over it again. Overlay and presentation lists hold QPointers, so destroyed
 * widgets are skipped or pruned. Each resize stretches the root view and every presentation to the
 * window's rect.
 */
#include "Window.h"

#include <QResizeEvent>
#include <algorithm>

#include "Platform/PresentationContainer.h"
#include "Platform/ScreenMetrics.h"
#include "Platform/ViewController.h"

namespace vireloom {

namespace {
std::vector<Window*>& liveWindows() {
    static std::vector<Window*> all;
    return all;
}
Window*& currentKey() {
    static Window* key = nullptr;
    return key;
}
}  // namespace

Window::Window(QWidget* parent) : AppWindow(parent) { liveWindows().push_back(this); }

// The root's back pointer is cleared before it is released, so a root still shared elsewhere never
// refers to this destroyed window.
Window::~Window() {
    std::erase(liveWindows(), this);
    if (currentKey() == this) currentKey() = nullptr;
    if (root_) {
        root_->window_ = nullptr;
        root_.reset();
    }
}

QRect Window::screenBounds() {
    const auto s = ScreenMetrics::size();
    return QRect(0, 0, static_cast<int>(s.width), static_cast<int>(s.height));
}

void Window::setRootViewController(std::shared_ptr<ViewController> root) {
    // Setting the same root again returns early, so it does not go through a disappear and appear
    // pair.
    if (root == root_) return;
    auto old = root_;
    if (old) {
        // The old root closes what it presents without animation, then has a disappearance begun
        // and ended at once; its view is unparented only if this window still holds it.
        old->dismissPresented(false, {}, false);
        const int token = old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition(token);
        if (auto* v = old->view_.data(); v && v->parentWidget() == this) {
            v->hide();
            v->setParent(nullptr);
        }
        old->window_ = nullptr;
    }
    root_ = std::move(root);
    if (!root_) return;
    root_->window_ = this;
    QWidget* v = root_->view();
    v->setParent(this);
    v->setGeometry(rect());
    // Lowered so presentation containers and overlays already in the window stay above the new
    // root.
    v->lower();
    v->show();
    const int token = root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition(token);
}

ViewController* Window::topMostViewController() const { return ViewController::topMost(root_.get()); }

void Window::addOverlayView(QWidget* view, OverlayLevel level) {
    if (!view) return;
    // Shown unless the caller hid it on purpose (a fresh widget counts as shown).
    const bool hidden = view->testAttribute(Qt::WA_WState_ExplicitShowHide) && view->isHidden();
    view->setParent(this);
    view->setVisible(!hidden);
    view->raise();
    // Only above-level views are tracked; a below-level view is raised once here, so presentations
    // added later cover it.
    if (level == OverlayLevel::abovePresentedScreens) overlays_.emplace_back(view);
    raiseOverlays();
}

void Window::removeOverlayView(QWidget* view) {
    std::erase_if(overlays_, [view](const QPointer<QWidget>& p) { return !p || p == view; });
    if (view && view->parentWidget() == this) {
        view->hide();
        view->setParent(nullptr);
    }
}

std::vector<QWidget*> Window::overlayViews() const {
    std::vector<QWidget*> out;
    for (auto& p : overlays_)
        if (p) out.push_back(p);
    return out;
}

std::vector<PresentationContainer*> Window::presentations() const {
    std::vector<PresentationContainer*> out;
    for (auto& p : presentations_)
        if (p) out.push_back(p);
    return out;
}

void Window::addPresentation(PresentationContainer* container) {
    container->setParent(this);
    container->setGeometry(rect());
    container->raise();
    // Dead entries are pruned before appending, keeping presentations_ in bottom-to-top order.
    std::erase_if(presentations_, [](const QPointer<PresentationContainer>& p) { return !p; });
    presentations_.emplace_back(container);
    raiseOverlays();
}

void Window::removePresentation(PresentationContainer* container) {
    std::erase_if(presentations_, [container](const QPointer<PresentationContainer>& p) { return !p || p == container; });
}

void Window::raiseOverlays() {
    for (auto& p : overlays_)
        if (p) p->raise();
}

void Window::makeKey() { currentKey() = this; }

void Window::makeKeyAndVisible() {
    makeKey();
    show();
}

Window* Window::keyWindow() { return currentKey(); }

std::vector<Window*> Window::windows() { return liveWindows(); }

void Window::resizeEvent(QResizeEvent* event) {
    AppWindow::resizeEvent(event);
    if (root_ && root_->view_) root_->view_->setGeometry(rect());
    for (auto* c : presentations()) c->setGeometry(rect());
}

}  // namespace vireloom
