#pragma once
#include <QPointer>
#include <memory>

#include "Bases/BaseViewController.h"

class QLabel;

namespace vireloom {

class ImageView;
class OnboardingViewModel;
class RootViewModel;

// The launch screen: the launch picture with the maker's logo until both the settings store is open
// and the remote configuration has arrived; then it preloads the ads and, 1.5 s later, pushes
// onboarding (first launch) or Home and stays underneath.
class RootViewController : public BaseViewController {
    Q_OBJECT
public:
    RootViewController();

    // Made on first use.
    ImageView* bgImageView();
    QLabel* fromLabel();
    ImageView* morvaneImage();

    // Both hold the settings store: made once it is open.
    std::shared_ptr<RootViewModel> viewModel;
    std::shared_ptr<OnboardingViewModel> obViewModel;

    // Each value of the config-received stream, from the store's opening on. Only the first true routes.
    void routeAfterLaunch(bool value);
    void preloadLaunchAds();
    void routeToOnboarding();
    void pushHomeScreen();

protected:
    // Fits any window height: a launch picture.
    double shortestWindowHeight() const override { return 0; }
    void setupViews() override;
    void setupRx() override;

private:
    // Once the settings store is open: the view models, and the config-received stream into routeAfterLaunch.
    void listenForConfig();

    QPointer<ImageView> bgImageView_;
    QPointer<QLabel> fromLabel_;
    QPointer<ImageView> morvaneImage_;
};

}  // namespace vireloom
