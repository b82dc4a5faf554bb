#pragma once
#include <memory>

#include "BaseViewModel.h"

namespace vireloom {

// The onboarding screens' view model: it holds nothing; the launch screen keeps the shared one.
class OnboardingViewModel : public BaseViewModel {
public:
    OnboardingViewModel() = default;
    // Made on first use.
    static std::shared_ptr<OnboardingViewModel> shared();
};

}  // namespace vireloom
