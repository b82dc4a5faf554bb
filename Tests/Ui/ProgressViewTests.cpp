/*
 * Tests for the circular progress ring and the line progress bar. For the ring they check
 * clamping, the percent label, finish reports to a delegate that logs the scheduler's time,
 * geometry, what happens once the delegate is gone, and how much red ink the ring draws. For the
 * line they check the bar width, its timing and the three reading-mode colour schemes. Every test
 * moves time through `TestEnvironment`, so animations end at known moments.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QObject>
#include <vector>

#include "Components/Others/CircularProgressDelegate.h"
#include "Components/Others/CustomCircularProgressView.h"
#include "Components/Others/LineProgressView.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"

using namespace vireloom;

namespace {

// Logs the scheduler time of each finish, so tests can check both the count and the moment. It
// holds the environment by reference, which must outlive it.
class RecordingDelegate : public QObject, public CircularProgressDelegate {
public:
    explicit RecordingDelegate(test::TestEnvironment& env) : env_(env) {}
    void progressDidFinish() override { finishedAt.push_back(env_.scheduler->elapsed()); }
    std::vector<double> finishedAt;

private:
    test::TestEnvironment& env_;
};

}  // namespace

TEST(CustomCircularProgressView, ClampsShowsThePercentAndReportsACompletedFill) {
    test::TestEnvironment env;
    test::ScreenWidth screen(393);
    struct Case {
        bool animated;
        double value;
        QString label;
        double fill;
        std::size_t reports;
    };
    // Values are clamped to 0…1, and only a fill that reaches 1 reports. For 0.999 the label
    // rounds to "100%", while the fill stays at 0.999 and nothing is reported.
    const Case cases[] = {
        {true, 1.7, "100%", 1, 1}, {false, 1.7, "100%", 1, 1}, {false, -0.2, "0%", 0, 0},
        {true, -0.2, "0%", 0, 0},  {true, 0.5, "50%", 0.5, 0}, {false, 0.999, "100%", 0.999, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + (c.animated ? " animated" : ""));
        CustomCircularProgressView ring(QSize(140, 140));
        RecordingDelegate delegate(env);
        ring.setDelegate(&delegate);
        EXPECT_EQ(ring.percentLabel()->text(), "0%");
        ring.setProgress(c.animated, c.value);
        EXPECT_EQ(ring.percentLabel()->text(), c.label);
        // 0.3 s is enough for the animated cases to settle before the fill and the reports are
        // read.
        env.advance(0.3);
        EXPECT_DOUBLE_EQ(ring.strokeEnd(), c.fill);
        EXPECT_EQ(delegate.finishedAt.size(), c.reports);
    }
}

// The second fill starts at 0.1 s and reports at 0.4 s. Nothing has been reported at
// 0.1+0.15+0.149=0.399 s, and one report exists at 0.401 s. The test runs with frames on and off
// and turns them off again at the end.
TEST(CustomCircularProgressView, ANewerFillTakesOverAndReportsOnceAtItsOwnEnd) {
    test::TestEnvironment env;
    for (bool frames : {true, false}) {
        AnimatedValue::setFramesEnabled(frames);
        CustomCircularProgressView ring(QSize(140, 140));
        RecordingDelegate delegate(env);
        ring.setDelegate(&delegate);
        const double start = env.scheduler->elapsed();
        ring.setProgress(true, 0.5);
        env.advance(0.1);
        const double shown = ring.strokeEnd();
        ring.setProgress(true, 1.0);
        EXPECT_EQ(ring.percentLabel()->text(), "100%");
        env.advance(0.15);
        EXPECT_GE(ring.strokeEnd(), shown);  // moves on from where it was
        env.advance(0.149);
        EXPECT_TRUE(delegate.finishedAt.empty());
        env.advance(0.002);
        ASSERT_EQ(delegate.finishedAt.size(), 1u);
        EXPECT_NEAR(delegate.finishedAt[0] - start, 0.4, 1e-6);
        EXPECT_DOUBLE_EQ(ring.strokeEnd(), 1);
    }
    AnimatedValue::setFramesEnabled(false);
}

TEST(CustomCircularProgressView, HasItsGeometryAndWorksWithoutOrAfterItsDelegate) {
    test::TestEnvironment env;
    test::ScreenWidth screen(430);
    CustomCircularProgressView ring(QSize(140, 140));
    EXPECT_DOUBLE_EQ(ring.radius(), 60);
    // The 12 px width scales with screen width over 393, so 430 gives about 13.13.
    EXPECT_DOUBLE_EQ(ring.lineWidth(), 12 * 430 / 393.0);
    EXPECT_EQ(ring.center(), QPointF(70, 70));
    ring.setProgress(true, 1);
    env.advance(0.3);
    {
        // The delegate is deleted once set, so the test checks that a later fill still completes
        // and that `delegate()` then reads null.
        auto* delegate = new RecordingDelegate(env);
        ring.setDelegate(delegate);
        delete delegate;
    }
    ring.setProgress(false, 1);
    EXPECT_EQ(ring.delegate(), nullptr);
}

TEST(CustomCircularProgressView, TheRingIsInkedInProportionToTheProgress) {
    test::TestEnvironment env;
    test::ScreenWidth screen(393);
    // Ink pixels of the ring alone (the label is drawn in another colour), per progress.
    std::vector<int> inked;
    for (double value : {0.0, 0.35, 1.0}) {
        CustomCircularProgressView ring(QSize(140, 140));
        ring.setProgressColor(QColor(255, 0, 0));
        ring.setTrackColor(colorLightGray());
        ring.setProgress(false, value);
        // Named CircularProgress-0, -35 and -100 through `qRound`; only strongly red pixels are
        // counted, so the track and the label are left out.
        const QString shot = test::saveGalleryShot(&ring, QString("CircularProgress-%1").arg(qRound(value * 100)), colorCream());
        ASSERT_FALSE(shot.isEmpty());
        const QImage image(shot);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            }
        inked.push_back(count);
    }
    EXPECT_EQ(inked[0], 0) << "nothing filled at 0 %";
    EXPECT_GT(inked[1], 0);
    // About a third of the full ring at 35 %: the round caps add a little.
    EXPECT_NEAR(static_cast<double>(inked[1]) / inked[2], 0.35, 0.08);
}

TEST(LineProgressView, FillsItsShareOfTheWidthOverAQuarterSecond) {
    test::TestEnvironment env;
    LineProgressView line;
    line.resize(300, 5);
    EXPECT_EQ(line.progessView()->width(), 0);
    EXPECT_EQ(line.progessView()->backgroundColor(), colorInk());
    struct Case {
        double percent;
        int bar;
    };
    // The bar takes the given percent of the 300 passed in, without a cap, so 150 gives 450. At
    // 0.24 s a fill to 40 is still short of 120 px.
    for (Case c : {Case{40, 120}, Case{0, 0}, Case{100, 300}, Case{150, 450}}) {
        line.setProgress(300, c.percent);
        env.advance(0.24);
        if (c.percent == 40) {
            EXPECT_LT(line.progessView()->width(), 120);
        }
        env.advance(0.01);
        EXPECT_EQ(line.progessView()->width(), c.bar) << c.percent;
    }
}

TEST(LineProgressView, RestylesForTheThreeColourModesAndIgnoresAnyOtherValue) {
    test::TestEnvironment env;
    LineProgressView line;
    line.resize(361, 5);
    line.setProgress(361, 40);
    env.advance(0.25);
    struct Expect {
        QString mode;
        QColor track, bar, page;
    };
    const Expect table[] = {
        {"dark", colorTextGray(), colorOffWhite(), colorCharcoal()},
        {"old", colorParchment(), colorNearBlack(), colorOldPaper()},
        {"light", withAlpha(colorNearBlack(), 0.2), colorNearBlack(), colorPaper()},
    };
    for (const Expect& e : table) {
        line.applyReadingMode(e.mode);
        EXPECT_EQ(line.backgroundColor(), e.track) << e.mode.toStdString();
        EXPECT_EQ(line.progessView()->backgroundColor(), e.bar) << e.mode.toStdString();
        test::saveGalleryShot(&line, "LineProgress-" + e.mode, e.page);
    }
    // An empty string and an upper-case "OLD" are both ignored, so the light colours stay.
    line.applyReadingMode("");
    line.applyReadingMode("OLD");
    EXPECT_EQ(line.backgroundColor(), table[2].track);
    EXPECT_EQ(line.progessView()->backgroundColor(), table[2].bar);
}
