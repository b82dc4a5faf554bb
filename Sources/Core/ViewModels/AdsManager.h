#pragma once
#include <memory>

#include "BaseViewModel.h"

namespace vireloom {

// The ads manager: a view model with nothing of its own yet; nothing calls it.
class AdsManager : public BaseViewModel {
public:
    AdsManager() = default;
    // Made on first use.
    static std::shared_ptr<AdsManager> shared();
};

}  // namespace vireloom
