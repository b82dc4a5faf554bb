#pragma once
#include <string>

namespace vireloom {

// One kind of deep link the app accepts. Links are the text as the app received it: a parsed URL
// would lower-case the scheme and change what the prefix test sees.
class DeeplinkHandlerProtocol {
public:
    virtual ~DeeplinkHandlerProtocol() = default;
    virtual bool canOpenURL(const std::string& url) const = 0;
    virtual void openURL(const std::string& url) = 0;
};

}  // namespace vireloom
