/*
 * Gives out the single AdsManager from a holder made on the first call and never deleted.
 */
#include "AdsManager.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

std::shared_ptr<AdsManager> AdsManager::shared() {
    static auto& instance = *new SharedInstance<AdsManager>();
    return instance.get();
}

}  // namespace vireloom
