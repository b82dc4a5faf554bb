/*
 * Sets up the second design's colours, a scaled 344 panel and a gradient height of 37, and builds
 * the gradient once the view has appeared.
 */
#include "OnboardingV2ViewController.h"

#include <QWidget>

#include "Framework/LayoutHelpers.h"
#include "Views/Onboarding/OnboardingGradientView.h"

namespace vireloom {

OnboardingV2ViewController::OnboardingV2ViewController()
    : OnboardingBaseViewController(Design{"onboarding_v2", QColor(0x21, 0x21, 0x22), QColor(0x5B, 0x5B, 0x5B), scaled(344), 37}) {}

void OnboardingV2ViewController::viewDidAppear(bool animated) {
    OnboardingBaseViewController::viewDidAppear(animated);
    if (gradientView()) gradientView()->buildGradient();
}

}  // namespace vireloom
