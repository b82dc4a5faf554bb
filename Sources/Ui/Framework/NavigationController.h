#pragma once
#include <memory>
#include <vector>

#include "Framework/AnimatedValue.h"
#include "Framework/ViewController.h"

namespace vireloom {

// A stack of screens: the top one fills the view; push slides a screen in from the right, pop
// slides it back out. Appearance hooks reach the screens going and coming while the stack itself
// is visible. It has no drawn bar: every screen of the app hides it; the flag is kept.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(std::shared_ptr<ViewController> root = nullptr);
    ~NavigationController() override;

    void pushViewController(std::shared_ptr<ViewController> screen, bool animated);
    // Pops the top screen (never the last one); returns it.
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> screens, bool animated);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    ViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back().get(); }
    // The screen presented over the stack, else the top screen.
    ViewController* visibleViewController() const;

    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false) {
        (void)animated;
        barHidden_ = hidden;
    }
    // The edge swipe that pops; screens switch it off when they appear.
    bool isInteractivePopGestureEnabled() const { return popGestureEnabled_; }
    void setInteractivePopGestureEnabled(bool enabled) { popGestureEnabled_ = enabled; }
    // With transition animations off, every push and pop happens at once.
    bool transitionAnimationsEnabled() const { return animationsEnabled_; }
    void setTransitionAnimationsEnabled(bool enabled) { animationsEnabled_ = enabled; }
    bool isTransitioning() const { return transition_.isAnimating(); }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    ViewController* appearanceChild() const override { return topViewController(); }

private:
    // Shows `to` in place of `from` (either may be null), sliding forward or back.
    void transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool forward, bool animated,
                    std::vector<std::shared_ptr<ViewController>> removed);
    void finishTransition();
    void adopt(const std::shared_ptr<ViewController>& screen);

    std::vector<std::shared_ptr<ViewController>> stack_;
    bool barHidden_ = false;
    bool popGestureEnabled_ = true;
    bool animationsEnabled_ = true;
    AnimatedValue transition_{0};
};

}  // namespace vireloom
