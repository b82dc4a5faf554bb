/*
 * Provides the one shared onboarding view model, created when it is first requested.
 */
#include "OnboardingViewModel.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

std::shared_ptr<OnboardingViewModel> OnboardingViewModel::shared() {
    static auto& instance = *new SharedInstance<OnboardingViewModel>();
    return instance.get();
}

}  // namespace vireloom
