#pragma once
#include <memory>

#include "BaseViewModel.h"

namespace vireloom {

// A view model with nothing of its own: the plain base, made once on first use.
class APIManager : public BaseViewModel {
public:
    static std::shared_ptr<APIManager> shared();
};

}  // namespace vireloom
