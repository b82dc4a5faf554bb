#include <gtest/gtest.h>

#include "Platform/TextBounds.h"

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
