#pragma once
#include <string>

namespace vireloom {

// Hands a deep link to whoever can open it; false when nobody can.
class DeeplinkCoordinatorProtocol {
public:
    virtual ~DeeplinkCoordinatorProtocol() = default;
    virtual bool handleDeepLink(const std::string& url) = 0;
};

}  // namespace vireloom
