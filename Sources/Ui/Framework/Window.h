#pragma once
#include <QColor>
#include <QPointer>
#include <QMargins>
#include <QRect>
#include <memory>
#include <vector>

#include "Framework/AppWindow.h"

namespace vireloom {

class PresentationContainer;
class ViewController;

// The app window: its root screen fills it, every presented screen lies in a layer above, and
// overlay views (the mini player) stay above all of them. One window at a time is the key window.
class Window : public AppWindow {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // Replaces the root screen. Whatever the old root presents is closed without animation; the old
    // root disappears and the new one appears.
    void setRootViewController(std::shared_ptr<ViewController> root);
    ViewController* rootViewController() const { return root_.get(); }
    std::shared_ptr<ViewController> rootShared() const { return root_; }
    // The top-most screen, walking from the root.
    ViewController* topMostViewController() const;

    enum class OverlayLevel {
        abovePresentedScreens,  // stays above every screen presented later
        belowPresentedScreens,  // a plain window view: screens presented later cover it
    };
    // A view laid over the window. Qt's parent owns it; removeOverlayView gives it back (unparented).
    // A view below presented screens may later move into a screen's view (the mini player lies in the
    // screen that shows it, under that screen's popups); it still counts as the window's overlay.
    void addOverlayView(QWidget* view, OverlayLevel level = OverlayLevel::abovePresentedScreens);
    void removeOverlayView(QWidget* view);
    std::vector<QWidget*> overlayViews() const;

    // The layers of presented screens, bottom to top.
    std::vector<PresentationContainer*> presentations() const;

    // A layer over a whole screen (a popup's or a tour's dim) that dims the status bar above that
    // screen with `dim` while it shows.
    static void markStatusBarDim(QWidget* layer, const QColor& dim);
    // Whether `view` is such a layer.
    static bool dimsStatusBar(const QWidget* view);

    QRect bounds() const { return rect(); }
    // The phone's status bar: a screen that fills the window (the root, and a screen presented full
    // screen or over full screen) is laid out below it, as a phone lays out its screens' top rows inside
    // the safe area, whatever route opened it.
    static constexpr int statusBarHeight = 24;
    QMargins safeAreaInsets() const { return QMargins(0, statusBarHeight, 0, 0); }
    QRect safeAreaRect() const { return rect().marginsRemoved(safeAreaInsets()); }
    // Where a screen that fills the window lies: inside the safe area, or over the whole window when it
    // lays out its top rows under the status bar itself (ViewController::coversStatusBar).
    QRect screenRect(const ViewController& screen) const;
    // How far the overlay views shown at the window's bottom (the mini player) reach up over the
    // screens: scrolling content leaves this much room below its last row.
    int bottomOverlayInset() const;
    // The phone screen's bounds (what a new window is made with).
    static QRect screenBounds();

    void makeKeyAndVisible();
    void makeKey();
    bool isKeyWindow() const { return keyWindow() == this; }
    static Window* keyWindow();
    // Every live window, in creation order.
    static std::vector<Window*> windows();

signals:
    // An overlay view was shown, hidden, moved or resized.
    void overlaysChanged();
    // A presented screen's layer was added or taken away.
    void presentationsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Escape presses the topmost close or back button.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ViewController;
    friend class PresentationContainer;
    void addPresentation(PresentationContainer* container);
    void removePresentation(PresentationContainer* container);
    void raiseOverlays();
    bool isOverlay(const QObject* view) const;

    std::shared_ptr<ViewController> root_;
    std::vector<QPointer<PresentationContainer>> presentations_;
    std::vector<QPointer<QWidget>> overlays_;  // kept above presented screens
    std::vector<QPointer<QWidget>> allOverlays_;  // every level
};

}  // namespace vireloom
