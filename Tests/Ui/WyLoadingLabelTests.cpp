/*
 * Tests WyLoadingLabel's ticking text under virtual time: how each animation type and repeat
 * setting grows and shrinks the animated part. It also covers restarting when that part changes,
 * the static and animated string types, and font sizing scaled to the screen width.
 */
#include <gtest/gtest.h>

#include "Extensions/Palette.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Views/Summarize/WyLoadingLabel.h"

using namespace vireloom;

namespace {

std::vector<QString> ticks(test::TestEnvironment& env, WyLoadingLabel& label, int count) {
    // Holds the text before any tick, then one entry per 0.8-second tick, so count ticks yield
    // count + 1 entries.
    std::vector<QString> shown{label.text()};
    for (int i = 0; i < count; ++i) {
        env.advance(0.8);
        shown.push_back(label.text());
    }
    return shown;
}

}  // namespace

TEST(WyLoadingLabel, GrowsAndShrinksItsAnimatedPartAtEachTick) {
    test::TestEnvironment env;
    const QString p = "Processing";
    struct Case {
        WyLoadingLabel::AnimationType type;
        bool repeats;
        std::vector<QString> expected;
    };
    using T = WyLoadingLabel::AnimationType;
    const Case cases[] = {
        {T::defaults, true, {p, p + ".", p + "..", p + "...", p, p + "."}},
        {T::defaults, false, {p, p + ".", p + "..", p + "...", p + "...", p + "..."}},
        {T::reverse, true, {p, p + ".", p + "..", p + "...", p + "..", p + ".", p, p, p + "."}},
        {T::reverse, false, {p, p + ".", p + "..", p + "...", p + "..", p + ".", p, p + "...", p + "..."}},
    };
    for (const Case& c : cases) {
        WyLoadingLabel label(p, "...");
        label.setAnimationType(c.type);
        label.setRepeats(c.repeats);
        // Before it starts, the label shows its full animated part.
        EXPECT_EQ(label.text(), p + "...");
        label.startAnimating();
        EXPECT_EQ(ticks(env, label, static_cast<int>(c.expected.size()) - 1), c.expected);
        EXPECT_EQ(label.isAnimating(), c.repeats);
    }
}

TEST(WyLoadingLabel, RestartsWhenItsAnimatedPartChangesAndStopsOnTheStringTypeText) {
    test::TestEnvironment env;
    WyLoadingLabel label("Wait", "");
    label.startAnimating();
    // An empty animated part does not start animating.
    EXPECT_FALSE(label.isAnimating());
    EXPECT_EQ(label.text(), "Wait");

    label.setAnimateText("•");
    EXPECT_EQ(label.text(), "Wait");
    env.advance(0.5);
    label.setAnimateText("👍🏽");  // one character of two code points
    env.advance(0.5);
    EXPECT_EQ(label.text(), "Wait");  // the new timer's first tick is a full interval away
    env.advance(0.3);
    EXPECT_EQ(label.text(), "Wait👍🏽");
    env.advance(0.8);
    // One tick later, the one-character part is gone again.
    EXPECT_EQ(label.text(), "Wait");

    label.setStringType(WyLoadingLabel::StringType::staticString);
    label.stopAnimating();
    EXPECT_EQ(label.text(), "Wait");
    env.advance(5);
    EXPECT_EQ(label.text(), "Wait");
    label.setStringType(WyLoadingLabel::StringType::animateString);
    label.updateDisplayedText();
    // The animated string type shows only the animated part.
    EXPECT_EQ(label.text(), "👍🏽");
}

TEST(WyLoadingLabel, SizesItsFontScaledAtSetUpAndUnscaledLater) {
    test::TestEnvironment env;
    test::ScreenWidth screen(430);
    WyLoadingLabel label("Processing", "...");
    EXPECT_EQ(label.font().pixelSize(), 22);  // 20 × 430 / 393 = 21.88
    EXPECT_TRUE(label.font().bold());
    label.resize(393, 40);
    test::saveGalleryShot(&label, "WyLoadingLabel", colorCream());
    // A later setTextSize is applied as given, without screen scaling.
    label.setTextSize(30);
    EXPECT_EQ(label.font().pixelSize(), 30);
}
