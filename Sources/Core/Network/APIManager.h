#pragma once
#include <memory>

#include "ViewModels/BaseViewModel.h"

namespace vireloom {

// The view model the chat transport makes once; it has nothing of its own.
class APIManager : public BaseViewModel {
public:
    static std::shared_ptr<APIManager> shared();
};

}  // namespace vireloom
