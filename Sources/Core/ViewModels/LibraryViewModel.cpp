#include "LibraryViewModel.h"

#include <mutex>

#include "Services/ModelManagerImpl.h"

namespace vireloom {

std::shared_ptr<LibraryViewModel> LibraryViewModel::shared() {
    static std::mutex mutex;
    static std::shared_ptr<LibraryViewModel> instance;
    std::lock_guard lock(mutex);
    // Follows the shared state store when tests replace it.
    if (!instance || &instance->modelManager != &ModelManagerImpl::shared()) instance = std::make_shared<LibraryViewModel>();
    return instance;
}

LibraryViewModel::LibraryViewModel() : modelManager(ModelManagerImpl::shared()) {}

}  // namespace vireloom
