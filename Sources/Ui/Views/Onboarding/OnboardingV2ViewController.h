#pragma once
#include "OnboardingBaseViewController.h"

namespace vireloom {

// The second onboarding design (any other remote onboarding string).
class OnboardingV2ViewController : public OnboardingBaseViewController {
    Q_OBJECT
public:
    OnboardingV2ViewController();
};

}  // namespace vireloom
