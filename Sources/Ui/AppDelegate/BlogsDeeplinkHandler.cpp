#include "BlogsDeeplinkHandler.h"

namespace vireloom {

BlogsDeeplinkHandler::BlogsDeeplinkHandler(std::weak_ptr<ViewController> rootViewController)
    : rootViewController(std::move(rootViewController)) {}

bool BlogsDeeplinkHandler::canOpenURL(const std::string& url) const { return url.starts_with("vireloom://home"); }

void BlogsDeeplinkHandler::openURL(const std::string& url) { (void)url; }

}  // namespace vireloom
