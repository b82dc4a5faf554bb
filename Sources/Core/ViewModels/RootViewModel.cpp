/*
 * Keeps the launch screen's one-time routing latch and the check that picks the onboarding design.
 */
#include "RootViewModel.h"

namespace vireloom {

bool RootViewModel::takeConfigReceived(bool value) {
    if (!value || routed_) return false;
    routed_ = true;
    return true;
}

bool RootViewModel::isFirstOnboardingDesign(const std::string& onboardingConfig) {
    return onboardingConfig == "onboarding_v1";
}

}  // namespace vireloom
