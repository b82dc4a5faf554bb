#pragma once
#include <memory>
#include <string>
#include <vector>

#include "DeeplinkCoordinatorProtocol.h"
#include "DeeplinkHandlerProtocol.h"

namespace vireloom {

// Asks its handlers in priority order; the first that can open a link opens it.
class DeeplinkCoordinator : public DeeplinkCoordinatorProtocol {
public:
    explicit DeeplinkCoordinator(std::vector<std::shared_ptr<DeeplinkHandlerProtocol>> handlers);

    std::vector<std::shared_ptr<DeeplinkHandlerProtocol>> handlers;

    bool handleDeepLink(const std::string& url) override;
};

}  // namespace vireloom
