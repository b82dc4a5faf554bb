#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "Framework/PresentationStyle.h"

class QWidget;

namespace vireloom {

class NavigationController;
class PresentationContainer;
class Window;

// A screen: a lazily built root view and the load → will appear → did appear → will disappear →
// did disappear lifecycle, each hook called once per change. Screens are held by shared pointers:
// a navigation stack, a presenter or the window keeps them alive; everything else holds them weakly.
class ViewController : public QObject, public std::enable_shared_from_this<ViewController> {
    Q_OBJECT
public:
    using Completion = std::function<void()>;

    ViewController();
    ~ViewController() override;

    // The root view, built on first access (loadView, then viewDidLoad).
    QWidget* view();
    bool isViewLoaded() const;

    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    // Containment: the navigation controller (or other container) this screen sits in.
    ViewController* parentViewController() const { return parent_; }
    NavigationController* navigationController() const;

    // Presentation. A child screen presents and is dismissed through its top-level container.
    void present(const std::shared_ptr<ViewController>& screen, bool animated, Completion completion = {});
    // Dismisses what this screen presents, or else this screen (with everything above it).
    void dismiss(bool animated, Completion completion = {});
    ViewController* presentingViewController() const;
    ViewController* presentedViewController() const;
    std::shared_ptr<ViewController> presentedShared() const;
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
    // A page sheet that is modal in presentation ignores the swipe down.
    bool isModalInPresentation() const { return modalInPresentation_; }
    void setModalInPresentation(bool modal) { modalInPresentation_ = modal; }
    // What a bottom-sheet presentation of this screen looks like.
    virtual BottomSheetOptions bottomSheetOptions() const { return {}; }
    // A screen that lays out its own top rows under the phone's status bar covers the whole window in
    // every presentation, full screen included (a container asks its shown child).
    virtual bool coversStatusBar() const { return appearanceChild() && appearanceChild()->coversStatusBar(); }

    // The window this screen is shown in (through its top-level container), if any.
    Window* window() const;

    // How much room scrolling content keeps below its last row for what floats over the window's
    // bottom (the mini player); 0 outside a window.
    int bottomOverlayInset() const;
    // Calls `relayout` (while the view lives) whenever that room may have changed; once per window.
    void followBottomOverlays(std::function<void()> relayout);

    // True between did-appear and will-disappear.
    bool isVisible() const { return appearance_ == Appearance::appeared; }

    // The top-most screen from `screen`: a navigation controller gives its visible screen's, a
    // screen that presents gives its presented screen's, else the screen itself.
    static ViewController* topMost(ViewController* screen);

    // Appearance transitions, driven by containers and presentations. Each begin returns a token;
    // an end with a stale token (a newer transition began meanwhile) does nothing.
    int beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition(int token);

protected:
    virtual QWidget* loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // The root view's size changed.
    virtual void viewDidLayoutSubviews() {}
    // The child that receives this container's appearance hooks (a navigation controller's top).
    virtual ViewController* appearanceChild() const { return nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class NavigationController;
    friend class PresentationContainer;
    friend class Window;

    enum class Appearance { disappeared, appearing, appeared, disappearing };

    ViewController* host();  // the top-level container that presents for this screen
    const ViewController* host() const;
    // The widget directly under the window that shows this (top-level) screen.
    QWidget* surface() const;
    // `presenterAppears` false: the presenter is leaving too (the window's root is replaced).
    void dismissPresented(bool animated, Completion completion, bool presenterAppears = true);

    QPointer<QWidget> view_;
    QString title_;
    ViewController* parent_ = nullptr;
    ViewController* presenting_ = nullptr;
    std::shared_ptr<ViewController> presented_;
    QPointer<PresentationContainer> container_;
    Window* window_ = nullptr;  // set while this is a window's root
    QPointer<Window> followedWindow_;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::pageSheet;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::coverVertical;
    bool modalInPresentation_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    Appearance appearance_ = Appearance::disappeared;
    bool transitionAnimated_ = false;
    int appearanceToken_ = 0;
    int forwardedToken_ = 0;
    std::weak_ptr<ViewController> forwardedChild_;
};

}  // namespace vireloom
