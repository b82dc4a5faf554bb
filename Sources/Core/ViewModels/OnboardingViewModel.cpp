#include "OnboardingViewModel.h"

namespace vireloom {

std::shared_ptr<OnboardingViewModel> OnboardingViewModel::shared() {
    static auto instance = std::make_shared<OnboardingViewModel>();
    return instance;
}

}  // namespace vireloom
