/*
 * Gives every caller the same APIManager, made on the first call.
 */
#include "APIManager.h"

namespace vireloom {

std::shared_ptr<APIManager> APIManager::shared() {
    static const std::shared_ptr<APIManager> instance = std::make_shared<APIManager>();
    return instance;
}

}  // namespace vireloom
