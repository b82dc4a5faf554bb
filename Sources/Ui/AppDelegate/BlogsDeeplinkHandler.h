#pragma once
#include <memory>
#include <string>

#include "Services/DeeplinkHandlerProtocol.h"

namespace vireloom {

class ViewController;

// Accepts the links under "vireloom://home" and opens nothing: the app only reports them handled.
class BlogsDeeplinkHandler : public DeeplinkHandlerProtocol {
public:
    explicit BlogsDeeplinkHandler(std::weak_ptr<ViewController> rootViewController);

    std::weak_ptr<ViewController> rootViewController;

    // A case-sensitive prefix test on the link text as received.
    bool canOpenURL(const std::string& url) const override;
    void openURL(const std::string& url) override;
};

}  // namespace vireloom
