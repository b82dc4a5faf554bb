#include <gtest/gtest.h>

#include "Platform/AnalyticsClient.h"
#include "Platform/TextBounds.h"
#include "Services/AnalyticService.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

TEST(TextBounds, OutsideTextKeepsItsFirstBytesUpToACharacterBoundaryAndSaysHowLongItWas) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"short", 10, "short"},
        {"exactly10!", 10, "exactly10!"},
        {"eleven char", 10, "eleven cha\u2026 (11 bytes)"},
        {"", 0, ""},
        // "é" is two bytes: a limit inside it keeps the text before it.
        {"abc\u00e9def", 4, "abc\u2026 (8 bytes)"},
        {"abc\u00e9def", 5, "abc\u00e9\u2026 (8 bytes)"},
        // A four-byte character cut after any of its first three bytes is left out whole.
        {"ab\U0001F600c", 3, "ab\u2026 (7 bytes)"},
        {"ab\U0001F600c", 5, "ab\u2026 (7 bytes)"},
        {"ab\U0001F600c", 6, "ab\U0001F600\u2026 (7 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(boundedText(c.text, c.limit), c.expected) << c.text << " / " << c.limit;

    // A text cut before, cut again, still gives the length of the original.
    const std::string reply(50'000'000, 'x');
    const std::string shown = boundedText(reply, 4096);
    EXPECT_EQ(shown, std::string(4096, 'x') + "\u2026 (50000000 bytes)");
    EXPECT_EQ(boundedText(shown, 4096), shown);
    EXPECT_EQ(boundedText(shown, 2048), boundedText(reply, 2048));
}

TEST(TextBounds, AnAnalyticsValueAndItsConsoleLineCarryAtMostTheFirst2KB) {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    const std::string detail(5'000'000, 'x');
    AnalyticService::logEvent("api_error", {{"value", std::string("get_data")}, {"description", detail}, {"type", 422LL}});
    const auto events = AnalyticsClient::shared().events();
    ASSERT_FALSE(events.empty());
    const auto& params = *events.back().params;
    EXPECT_EQ(std::get<std::string>(params[0].second), "get_data");
    EXPECT_EQ(std::get<std::string>(params[1].second), std::string(2048, 'x') + "\u2026 (5000000 bytes)");
    EXPECT_EQ(std::get<long long>(params[2].second), 422);
    for (const auto& line : console.lines()) EXPECT_LT(line.size(), 2048u + 200u);
}
