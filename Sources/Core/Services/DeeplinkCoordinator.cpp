/*
 * Hands a link to the first handler, in list order, that accepts it; null handlers are skipped and
 * later ones are never asked.
 */
#include "DeeplinkCoordinator.h"

namespace vireloom {

DeeplinkCoordinator::DeeplinkCoordinator(std::vector<std::shared_ptr<DeeplinkHandlerProtocol>> handlers)
    : handlers(std::move(handlers)) {}

bool DeeplinkCoordinator::handleDeepLink(const std::string& url) {
    for (const auto& handler : handlers) {
        if (!handler || !handler->canOpenURL(url)) continue;
        handler->openURL(url);
        return true;
    }
    return false;
}

}  // namespace vireloom
