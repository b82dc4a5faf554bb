/*
 * Gives out the single APIManager from a holder made on the first call and never deleted.
 */
#include "APIManager.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

std::shared_ptr<APIManager> APIManager::shared() {
    static auto& instance = *new SharedInstance<APIManager>();
    return instance.get();
}

}  // namespace vireloom
