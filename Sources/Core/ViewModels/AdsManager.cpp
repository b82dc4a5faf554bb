#include "AdsManager.h"

namespace vireloom {

std::shared_ptr<AdsManager> AdsManager::shared() {
    static auto instance = std::make_shared<AdsManager>();
    return instance;
}

}  // namespace vireloom
