#pragma once
#include "OnboardingBaseViewController.h"

namespace vireloom {

// The second onboarding design (any other remote onboarding string): a picture on every page.
class OnboardingV2ViewController : public OnboardingBaseViewController {
    Q_OBJECT
public:
    OnboardingV2ViewController();

protected:
    void viewDidAppear(bool animated) override;
};

}  // namespace vireloom
