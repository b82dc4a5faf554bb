/*
 * Gives screens one shared library view model, made on first use and bound to the shared model
 * manager.
 */
#include "LibraryViewModel.h"

#include <mutex>

#include "Services/ModelManagerImpl.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

std::shared_ptr<LibraryViewModel> LibraryViewModel::shared() {
    static auto& instance = *new SharedInstance<LibraryViewModel>();
    return instance.get();
}

LibraryViewModel::LibraryViewModel() : modelManager(ModelManagerImpl::shared()) {}

}  // namespace vireloom
