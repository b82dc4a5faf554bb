#pragma once
#include "OnboardingBaseViewController.h"

namespace vireloom {

// The first onboarding design (chosen when the remote onboarding string is "onboarding_v1").
class OnboardingV1ViewController : public OnboardingBaseViewController {
    Q_OBJECT
public:
    OnboardingV1ViewController();
};

}  // namespace vireloom
