#pragma once
#include <QPointer>
#include <memory>

#include "Bases/BaseViewController.h"

class QLabel;

namespace vireloom {

class ImageView;
class OnboardingViewModel;
class RootViewModel;
class UserDefaultService;

// The launch screen: the launch picture with the maker's logo until the remote configuration has
// arrived; then it preloads the ads and, 1.5 s later, pushes onboarding (first launch) or Home and
// stays underneath.
class RootViewController : public BaseViewController {
    Q_OBJECT
public:
    RootViewController();

    // Made on first use.
    ImageView* bgImageView();
    QLabel* fromLabel();
    ImageView* morvaneImage();

    std::shared_ptr<RootViewModel> viewModel;
    std::shared_ptr<OnboardingViewModel> obViewModel;
    UserDefaultService& userDefault;

    // Each value of the config-received stream. Only the first true routes.
    void routeAfterLaunch(bool value);
    void preloadLaunchAds();
    void routeToOnboarding();
    void pushHomeScreen();

protected:
    void setupViews() override;
    void setupRx() override;

private:
    QPointer<ImageView> bgImageView_;
    QPointer<QLabel> fromLabel_;
    QPointer<ImageView> morvaneImage_;
};

}  // namespace vireloom
