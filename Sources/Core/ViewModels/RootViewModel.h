#pragma once
#include "BaseViewModel.h"

namespace vireloom {

// The launch screen's view model: the routing rules that need no screen.
class RootViewModel : public BaseViewModel {
public:
    RootViewModel() = default;

    // True for the first true value of the config-received stream only: later passes (realtime
    // updates, retried fetches) must not preload again nor push another screen.
    bool takeConfigReceived(bool value);
    bool hasRouted() const { return routed_; }

    // Whether the remote onboarding string picks the first design; any other text picks the second.
    static bool isFirstOnboardingDesign(const std::string& onboardingConfig);

private:
    bool routed_ = false;
};

}  // namespace vireloom
