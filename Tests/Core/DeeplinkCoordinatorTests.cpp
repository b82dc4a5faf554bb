/*
 * Checks that the coordinator gives a link to the first handler in its list that accepts it, and
 * to no other, and answers false when none does. PrefixHandler accepts by prefix and keeps every
 * URL it opened.
 */
#include <gtest/gtest.h>

#include "Services/DeeplinkCoordinator.h"

using namespace vireloom;

namespace {
// Accepts links with its prefix and notes the ones it opened.
class PrefixHandler : public DeeplinkHandlerProtocol {
public:
    explicit PrefixHandler(std::string prefix) : prefix_(std::move(prefix)) {}
    bool canOpenURL(const std::string& url) const override { return url.starts_with(prefix_); }
    void openURL(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;

private:
    std::string prefix_;
};
}  // namespace

TEST(DeeplinkCoordinator, TheFirstHandlerThatCanOpenALinkOpensItAlone) {
    auto wide = std::make_shared<PrefixHandler>("app://");
    auto narrow = std::make_shared<PrefixHandler>("app://home");
    DeeplinkCoordinator coordinator({narrow, wide});
    EXPECT_TRUE(coordinator.handleDeepLink("app://home/1"));
    EXPECT_TRUE(coordinator.handleDeepLink("app://settings"));
    EXPECT_FALSE(coordinator.handleDeepLink("other://home"));
    EXPECT_EQ(narrow->opened, std::vector<std::string>{"app://home/1"});
    EXPECT_EQ(wide->opened, std::vector<std::string>{"app://settings"});
}
