// Links from outside: deep links through the coordinator, and URLs that replies hand the client.
#include <cctype>
#include <memory>

#include "FuzzSupport.h"
#include "Io/HttpClient.h"
#include "Services/DeeplinkCoordinator.h"

using namespace vireloom;

namespace {
struct PrefixHandler : DeeplinkHandlerProtocol {
    std::string prefix;
    int opened = 0;
    explicit PrefixHandler(std::string p) : prefix(std::move(p)) {}
    bool canOpenURL(const std::string& url) const override { return url.rfind(prefix, 0) == 0; }
    void openURL(const std::string&) override { ++opened; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string link(fuzz::text(data, size));
    auto home = std::make_shared<PrefixHandler>("vireloom://home");
    auto any = std::make_shared<PrefixHandler>("vireloom://");
    DeeplinkCoordinator coordinator({home, any});
    const bool handled = coordinator.handleDeepLink(link);
    if (handled != (link.rfind("vireloom://", 0) == 0) || home->opened + any->opened != (handled ? 1 : 0)) std::abort();
    // Only http(s) passes the client's check, whatever else the parser forgives.
    if (HttpClient::isAllowedUrl(link)) {
        std::string scheme = link.substr(0, link.find(':'));
        for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (scheme != "https" && scheme != "http") std::abort();
    }
    return 0;
}
