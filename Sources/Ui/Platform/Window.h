#pragma once
#include <QPointer>
#include <QRect>
#include <memory>
#include <vector>

#include "Platform/AppWindow.h"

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
    void addOverlayView(QWidget* view, OverlayLevel level = OverlayLevel::abovePresentedScreens);
    void removeOverlayView(QWidget* view);
    std::vector<QWidget*> overlayViews() const;

    // The layers of presented screens, bottom to top.
    std::vector<PresentationContainer*> presentations() const;

    QRect bounds() const { return rect(); }
    // The phone screen's bounds (what a new window is made with).
    static QRect screenBounds();

    void makeKeyAndVisible();
    void makeKey();
    bool isKeyWindow() const { return keyWindow() == this; }
    static Window* keyWindow();
    // Every live window, in creation order.
    static std::vector<Window*> windows();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class ViewController;
    friend class PresentationContainer;
    void addPresentation(PresentationContainer* container);
    void removePresentation(PresentationContainer* container);
    void raiseOverlays();

    std::shared_ptr<ViewController> root_;
    std::vector<QPointer<PresentationContainer>> presentations_;
    std::vector<QPointer<QWidget>> overlays_;  // kept above presented screens
};

}  // namespace vireloom
