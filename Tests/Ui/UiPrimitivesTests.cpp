/*
 * Tests two timing primitives against a TestEnvironment's virtual clock: throttledTaps on a
 * button's tap stream, and AnimatedValue's animateTo, its completion callback and its
 * interruption.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <cmath>

#include "Framework/AnimatedValue.h"
#include "Framework/TapStream.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

// The first click acts at 0 ms; the click at 100 ms falls inside the window and acts once at 300
// ms.
TEST(TapStream, ThrottledClicksActAtOnceThenOnceMoreWhenTheWindowEnds) {
    test::TestEnvironment env;
    QPushButton button;
    std::vector<long> actedMs;
    auto d = throttledTaps(tapStream(&button)).subscribe([&](const Unit&) {
        actedMs.push_back(std::lround(env.scheduler->elapsed() * 1000));
    });
    button.click();
    env.advance(0.1);
    button.click();
    env.advance(1);
    EXPECT_EQ(actedMs, (std::vector<long>{0, 300}));
}

TEST(AnimatedValue, ReachesItsEndAtTheGivenVirtualTimeAndReportsOnce) {
    test::TestEnvironment env;
    // Runs with animation frames on and off; either way the value ends at 120 after 0.25 seconds.
    for (bool frames : {true, false}) {
        AnimatedValue::setFramesEnabled(frames);
        AnimatedValue width(0);
        std::vector<double> applied;
        width.onChange([&](double v) { applied.push_back(v); });
        int finished = 0;
        // Completion adds 1 and interruption adds 100, so 101 later means one completion and one
        // interruption.
        width.animateTo(120, 0.25, AnimationCurve::linear, [&](bool done) { finished += done ? 1 : 100; });
        env.advance(0.2);
        EXPECT_LT(width.value(), 120);
        EXPECT_EQ(finished, 0);
        env.advance(0.05);
        EXPECT_DOUBLE_EQ(width.value(), 120);
        EXPECT_EQ(finished, 1);
        // Intermediate values are applied only when frames are enabled.
        EXPECT_EQ(applied.size() > 1, frames);
        // A new change interrupts a running animation.
        width.animateTo(0, 1, AnimationCurve::linear, [&](bool done) { finished += done ? 1 : 100; });
        width.setValue(5);
        EXPECT_EQ(finished, 101);
        env.advance(2);
        EXPECT_DOUBLE_EQ(width.value(), 5);
    }
}
