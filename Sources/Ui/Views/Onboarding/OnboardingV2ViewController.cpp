#include "OnboardingV2ViewController.h"

#include "Platform/LayoutHelpers.h"

namespace vireloom {

OnboardingV2ViewController::OnboardingV2ViewController()
    : OnboardingBaseViewController(Design{"onboarding_v2", QColor(0x21, 0x21, 0x22), QColor(0x5B, 0x5B, 0x5B), scaled(344)}) {}

}  // namespace vireloom
