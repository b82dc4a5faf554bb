#include "OnboardingV1ViewController.h"

#include "Platform/LayoutHelpers.h"

namespace vireloom {

OnboardingV1ViewController::OnboardingV1ViewController()
    : OnboardingBaseViewController(Design{"onboarding_v1", QColor(0x5B, 0x5B, 0x5B), QColor(Qt::black), 345}) {}

}  // namespace vireloom
