/*
 * Keeps a process-wide list of live windows and one key window in function-local statics, which
 * each Window joins in its constructor and leaves in its destructor. Each window stacks its root
 * screen's view at the bottom, presentation containers over the whole window above it, and overlay
 * views on top; the above-presented overlays are raised again after every new presentation. The
 * window filters its overlays' events so that overlaysChanged fires when one shows, hides, moves
 * or resizes. The status-bar band is painted from the visible screens' backgrounds plus any layer
 * marked with the dim property, and a small watcher repaints that band when a marked layer shows,
 * hides or changes parent.
 */
#include "Window.h"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

#include "Framework/DesktopScrollInput.h"
#include "Framework/EscapeKey.h"
#include "Framework/FrameMemory.h"
#include "Framework/KeyboardFocusPolicy.h"
#include "Framework/NavigationController.h"
#include "Framework/PresentationContainer.h"
#include "Framework/ScrollIndicator.h"
#include "Framework/ViewController.h"
#include "Platform/ScreenMetrics.h"

namespace vireloom {

namespace {
// Function-local statics exist from first use, whatever the order of static initialisation;
// entries are appended in the constructor and erased in the destructor, so the list stays in
// creation order.
std::vector<Window*>& liveWindows() {
    static std::vector<Window*> all;
    return all;
}
// Returned by reference so that makeKey and the destructor can assign it; null means no window is
// key.
Window*& currentKey() {
    static Window* key = nullptr;
    return key;
}

// Name of a dynamic property: a valid value marks a layer as dimming the status bar, and the value
// itself is the colour laid over the band.
constexpr const char* kStatusBarDim = "vireloomStatusBarDim";

// Repaints the status bar of the layer's window whenever the layer shows, hides or moves house.
class StatusBarDimWatch : public QObject {
public:
    // Parented to the layer, so the watcher and its filter go away with the layer.
    explicit StatusBarDimWatch(QWidget* layer) : QObject(layer) { layer->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            // The band is repainted in the top-level that holds the layer at the time of the
            // event; a layer outside any Window causes nothing.
            if (auto* w = qobject_cast<Window*>(static_cast<QWidget*>(watched)->window()))
                w->update(0, 0, w->width(), Window::statusBarHeight);
            break;
        default:
            break;
        }
        // Only observes: the layer still handles every event.
        return false;
    }
};
}  // namespace

void Window::markStatusBarDim(QWidget* layer, const QColor& dim) {
    // The watcher is made only when the property is first set, so each layer gets one watcher and
    // a later call only changes the colour.
    if (!layer->property(kStatusBarDim).isValid()) new StatusBarDimWatch(layer);
    layer->setProperty(kStatusBarDim, dim);
}

// A null view counts as not dimming.
bool Window::dimsStatusBar(const QWidget* view) { return view && view->property(kStatusBarDim).isValid(); }

Window::Window(QWidget* parent) : AppWindow(parent) {
    // Registered first, so windows() lists it before anything else in the constructor runs.
    liveWindows().push_back(this);
    KeyboardFocusPolicy::install();
    ScrollIndicator::install();
    DesktopScrollInput::install();
}

Window::~Window() {
    std::erase(liveWindows(), this);
    if (currentKey() == this) currentKey() = nullptr;
    if (root_) {
        // The back-pointer is cleared before the root is released, so a root still held through
        // rootShared does not point at a destroyed window.
        root_->window_ = nullptr;
        root_.reset();
    }
}

QRect Window::screenBounds() {
    const auto s = ScreenMetrics::size();
    return QRect(0, 0, static_cast<int>(s.width), static_cast<int>(s.height));
}

void Window::setRootViewController(std::shared_ptr<ViewController> root) {
    // Setting the same root again does nothing, so its appearance callbacks are not repeated.
    if (root == root_) return;
    auto old = root_;
    if (old) {
        old->dismissPresented(false, {}, false);
        // Beginning and ending the transition with the same token runs the disappearance at once,
        // without animation.
        const int token = old->beginAppearanceTransition(false, false);
        old->endAppearanceTransition(token);
        // The view is unparented only while it is still a direct child of this window; a view
        // moved elsewhere is left where it is.
        if (auto* v = old->view_.data(); v && v->parentWidget() == this) {
            v->hide();
            v->setParent(nullptr);
        }
        old->window_ = nullptr;
    }
    root_ = std::move(root);
    // A null root leaves the window with no root screen.
    if (!root_) return;
    root_->window_ = this;
    QWidget* v = root_->view();
    v->setParent(this);
    v->setGeometry(screenRect(*root_));
    // Lowered so the root lies under any presentation or overlay already in the window.
    v->lower();
    v->show();
    const int token = root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition(token);
}

QRect Window::screenRect(const ViewController& screen) const {
    // For example a 390x844 window gives the whole 390x844 rect to a screen that covers the status
    // bar, and 0,24 390x820 to any other.
    return screen.coversStatusBar() ? rect() : safeAreaRect();
}

ViewController* Window::topMostViewController() const { return ViewController::topMost(root_.get()); }

void Window::addOverlayView(QWidget* view, OverlayLevel level) {
    if (!view) return;
    // Shown unless the caller hid it on purpose (a fresh widget counts as shown).
    const bool hidden = view->testAttribute(Qt::WA_WState_ExplicitShowHide) && view->isHidden();
    view->setParent(this);
    view->setVisible(!hidden);
    view->raise();
    // Only the above level enters overlays_, the list raiseOverlays lifts; allOverlays_ holds
    // every level and is what isOverlay and bottomOverlayInset read.
    if (level == OverlayLevel::abovePresentedScreens) overlays_.emplace_back(view);
    // Dead entries and any earlier entry for the same view are dropped first, so allOverlays_
    // holds each view once.
    std::erase_if(allOverlays_, [view](const QPointer<QWidget>& p) { return !p || p == view; });
    allOverlays_.emplace_back(view);
    // This filter is what makes overlaysChanged fire for the view.
    view->installEventFilter(this);
    raiseOverlays();
    emit overlaysChanged();
}

void Window::removeOverlayView(QWidget* view) {
    std::erase_if(overlays_, [view](const QPointer<QWidget>& p) { return !p || p == view; });
    std::erase_if(allOverlays_, [view](const QPointer<QWidget>& p) { return !p || p == view; });
    if (view) view->removeEventFilter(this);
    // A view that has moved into a screen's view is still a descendant of the window, so it is
    // still hidden and unparented here.
    if (view && isAncestorOf(view)) {
        view->hide();
        view->setParent(nullptr);
    }
    emit overlaysChanged();
}

int Window::bottomOverlayInset() const {
    int inset = 0;
    for (const auto& p : allOverlays_) {
        // Geometry is mapped into window coordinates, so an overlay that lies inside a screen's
        // view is measured the same way.
        if (!p || !isAncestorOf(p) || !p->isVisibleTo(this)) continue;
        const QRect g(p->mapTo(this, QPoint(0, 0)), p->size());
        // Only a bar along the bottom: a toast or a full-window layer is not one.
        if (g.height() >= height() / 2 || g.width() < width() / 2 || g.bottom() < height() - height() / 4) continue;
        // Example: window 400x800, bar at y 700, 360 wide and 65 high: 65 < 400, 360 >= 200,
        // bottom 764 >= 600, so the inset is 800 - 700 = 100.
        inset = std::max(inset, height() - g.top());
    }
    return inset;
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (isOverlay(watched)) emit overlaysChanged();
        break;
    default:
        break;
    }
    // The filter only observes; every event goes on to the base class.
    return AppWindow::eventFilter(watched, event);
}

void Window::keyPressEvent(QKeyEvent* event) {
    // Only a bare Escape is taken; Escape with any modifier goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        EscapeKey::press(this);
        event->accept();
        return;
    }
    AppWindow::keyPressEvent(event);
}

void Window::paintEvent(QPaintEvent*) {
    // The status bar takes the colour of the screens below it, with what covers them laid over.
    QPainter painter(this);
    const QRect band(0, 0, width(), statusBarHeight);
    // Fills the band with the background of the first ancestor below the window that fills its
    // own, then lays over it each visible marked layer among the view's direct children, in child
    // order.
    const auto paintFrom = [&](QWidget* view) {
        if (!view) return;
        for (QWidget* w = view; w; w = w->parentWidget()) {
            if (w == this) break;
            if (w->autoFillBackground()) {
                painter.fillRect(band, w->palette().color(w->backgroundRole()));
                break;
            }
        }
        // A popup or a tour over the whole screen dims the bar with it.
        for (QObject* child : view->children()) {
            auto* layer = qobject_cast<QWidget*>(child);
            if (!layer || !layer->isVisible()) continue;
            if (dimsStatusBar(layer)) painter.fillRect(band, layer->property(kStatusBarDim).value<QColor>());
        }
    };
    // The window's own background goes first, so the band is painted even with no root.
    painter.fillRect(band, palette().color(backgroundRole()));
    const auto shown = [](ViewController* screen) -> QWidget* {
        // Walks down through navigation controllers to the screen on top; a view not loaded yet
        // adds nothing, so painting never loads it.
        while (auto* nav = dynamic_cast<NavigationController*>(screen)) {
            if (!nav->topViewController()) break;
            screen = nav->topViewController();
        }
        return screen && screen->isViewLoaded() ? screen->view() : nullptr;
    };
    // Root first, then each presented layer bottom to top, so a higher screen paints over a lower
    // one.
    if (root_) paintFrom(shown(root_.get()));
    for (auto* c : presentations())
        if (c->screen()) paintFrom(shown(c->screen()));
}

bool Window::isOverlay(const QObject* view) const {
    // Dead entries compare unequal to any live object, so they never match.
    return std::any_of(allOverlays_.begin(), allOverlays_.end(), [view](const QPointer<QWidget>& p) { return p == view; });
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
    // The container covers the whole window and goes on top; overlays kept above presented screens
    // are then raised over it, and the band is repainted because its colour now comes from the new
    // top screen.
    container->setParent(this);
    container->setGeometry(rect());
    container->raise();
    std::erase_if(presentations_, [](const QPointer<PresentationContainer>& p) { return !p; });
    presentations_.emplace_back(container);
    raiseOverlays();
    update(0, 0, width(), statusBarHeight);
    emit presentationsChanged();
}

void Window::removePresentation(PresentationContainer* container) {
    // Only stops tracking the container: it is not hidden or unparented here.
    std::erase_if(presentations_, [container](const QPointer<PresentationContainer>& p) { return !p || p == container; });
    update(0, 0, width(), statusBarHeight);
    emit presentationsChanged();
}

void Window::raiseOverlays() {
    for (auto& p : overlays_)
        if (p) p->raise();
}

// Does not show or raise the window.
void Window::makeKey() { currentKey() = this; }

void Window::makeKeyAndVisible() {
    makeKey();
    show();
}

Window* Window::keyWindow() { return currentKey(); }

// Returns a copy, so the caller's list does not change as windows come and go.
std::vector<Window*> Window::windows() { return liveWindows(); }

void Window::resizeEvent(QResizeEvent* event) {
    AppWindow::resizeEvent(event);
    // The first frames of a card or a sheet over a window of this size find their memory ready.
    FrameMemory::prepare((QSizeF(size()) * devicePixelRatioF()).toSize());
    // The root's view is resized only while it still exists.
    if (root_ && root_->view_) root_->view_->setGeometry(screenRect(*root_));
    for (auto* c : presentations()) c->setGeometry(rect());
}

}  // namespace vireloom
