/*
 * UI tests for the two onboarding designs. A fixture hosts the screen inside a
 * NavigationController on a window 393 points wide. Each tap presses the continue button and
 * advances the test clock, and the tests then check the page index, the pager offset, the
 * auto-scrolling cover strips, the gradient and the final push to Home. Strip stops are counted
 * from console output, so the captured console must be in place before the screen is built. Two
 * smaller tests cover the title highlighter's HTML and the strips' wrap-around over thirteen
 * covers.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "Components/Others/MainButton.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/NavigationController.h"
#include "Framework/PageControl.h"
#include "Framework/Window.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Onboarding/CollectionAutoSrcollView.h"
#include "Views/Onboarding/OnboardingGradientView.h"
#include "Views/Onboarding/OnboardingThumbCell.h"
#include "Views/Onboarding/OnboardingV1SecondCell.h"
#include "Views/Onboarding/OnboardingV1ViewController.h"
#include "Views/Onboarding/OnboardingV2ViewController.h"

using namespace vireloom;

namespace {

// Builds one onboarding screen of either design, since both expose the same continue button, and
// gives each test the same clock, console and navigation stack.
template <class Screen>
struct OnboardingFixture {
    // The asserted page offset of 393 after one tap is one page of this width.
    test::ScreenWidth width{393};
    test::TestEnvironment env;
    test::ConsoleCapture console;
    Window window;
    std::shared_ptr<Screen> screen = std::make_shared<Screen>();
    std::shared_ptr<NavigationController> nav;

    OnboardingFixture() {
        nav = std::make_shared<NavigationController>(screen);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // One second lets the screen appear, which is also when the gradient gets built.
        env.advance(1);
    }
    // Assertions after a tap read the state once the slide has finished, not while it is under
    // way.
    void tap() {
        screen->continueButton()->click();
        env.advance(0.5);  // the page's slide
    }
    // Counts only exact matches of the stop line, so other console output never adds to it.
    int stopLines() const {
        auto lines = console.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), "===> stop scroll ob"));
    }
};

}  // namespace

// After one tap the screen's own page counter reads 2 while the page control reads 1, so the two
// count from different bases.
TEST(Onboarding, FirstDesignWalksItsPagesStripsGlideOnPageTwoAndStopForPageThree) {
    OnboardingFixture<OnboardingV1ViewController> f;
    EXPECT_EQ(f.screen->pageControl()->currentPage(), 0);
    EXPECT_TRUE(f.screen->gradientView()->isGradientBuilt());
    EXPECT_EQ(f.screen->frameBottomView()->height(), 345);

    f.tap();
    EXPECT_EQ(f.screen->currentPage(), 2);
    EXPECT_EQ(f.screen->pageControl()->currentPage(), 1);
    EXPECT_EQ(f.screen->obCollectionView()->contentOffset().x(), 393);
    auto* strips = dynamic_cast<OnboardingV1SecondCell*>(f.screen->obCollectionView()->cellForItem(1));
    ASSERT_NE(strips, nullptr);
    // At rest the backward strips show the fourth cover centred; the forward ones start at the top.
    CollectionView* backward = strips->thumbCollection2View()->thumbCollectionView();
    // The wrap test below maps this item to book_sample_4, the fourth cover; centring is checked
    // to within one point.
    const QRectF fourth = backward->frameForItem(CollectionAutoSrcollView::index);
    EXPECT_NEAR(backward->contentOffset().y() + backward->height() / 2.0, fourth.center().y(), 1);
    EXPECT_EQ(strips->thumbCollection1View()->thumbCollectionView()->contentOffset().y(), 0);
    // The strips wait a little over a second on page two before they start to run.
    f.env.advance(1.1);
    EXPECT_TRUE(strips->thumbCollection1View()->isRunning());
    const double before = strips->thumbCollection2View()->thumbCollectionView()->contentOffset().y();
    f.env.advance(1.0);
    // The 2.01 margin allows one step of drift either way over the one-second window.
    EXPECT_NEAR(strips->thumbCollection2View()->thumbCollectionView()->contentOffset().y(), before - 50, 2.01)
        << "25 steps of 2 points a second, backwards";
    EXPECT_TRUE(f.screen->gradientView()->isVisible());
    test::saveGalleryShot(&f.window, "Onboarding-v1-page2", colorCream());

    // The strips stop when the third page's cell is supplied.
    f.tap();
    // There are four strips, so four stop lines means each strip stopped once and none twice.
    EXPECT_EQ(f.stopLines(), 4);
    for (auto* strip : {strips->thumbCollection1View(), strips->thumbCollection2View(), strips->thumbCollection3View(),
                        strips->thumbCollection4View()})
        EXPECT_FALSE(strip->isRunning());
    EXPECT_FALSE(f.screen->gradientView()->isVisible());
    test::saveGalleryShot(&f.window, "Onboarding-v1-page3", colorCream());

    // The third tap reaches the last page, whose button changes its label and colour.
    f.tap();
    EXPECT_EQ(f.screen->continueButton()->textCenterLabel()->text(), "Start Explore");
    EXPECT_EQ(f.screen->continueButton()->backgroundColor(), colorInk());
    // The last tap leaves onboarding, and the extra second lets Home be pushed and the
    // first-launch flag be cleared.
    f.tap();
    f.env.advance(1);
    EXPECT_NE(dynamic_cast<HomeViewController*>(f.nav->topViewController()), nullptr);
    EXPECT_FALSE(UserDefaultService::shared().isFirstLaunch());
}

TEST(Onboarding, SecondDesignPaintsItsTitleDarkAndHidesTheGradientFromPageThree) {
    OnboardingFixture<OnboardingV2ViewController> f;
    EXPECT_EQ(textColor(f.screen->mainTitleLabel()), colorNearBlack());
    EXPECT_TRUE(f.screen->gradientView()->isGradientBuilt()) << "built on appearing";
    f.tap();
    EXPECT_TRUE(f.screen->gradientView()->isVisible());
    f.tap();
    EXPECT_FALSE(f.screen->gradientView()->isVisible());
    // Index 2 is the third page's entry in the screen's own data, so the subtitle follows that
    // data.
    EXPECT_EQ(f.screen->mainSubtitleLabel()->text(), QString::fromStdString(f.screen->obData()[2].subtitle));
}

// The match is case-sensitive. "Read and read" colours the lowercase second word, and "your way"
// leaves "Your Way" untouched. Only the first exact hit is wrapped, and once a span is inserted
// the rest of the text is HTML-escaped, so & becomes &amp;. An empty piece changes nothing.
TEST(Onboarding, HighlightColoursOnlyTheFirstExactOccurrence) {
    struct Case {
        const char* title;
        const char* piece;
        const char* html;
    };
    for (const Case& c : {Case{"Read and read", "read", "Read and <span style=\"color:#5b5b5b\">read</span>"},
                          Case{"Books & more books", "books", "Books &amp; more <span style=\"color:#5b5b5b\">books</span>"},
                          Case{"Go Go", "Go", "<span style=\"color:#5b5b5b\">Go</span> Go"},
                          Case{"Your Way", "your way", "Your Way"}, Case{"Your Way", "", "Your Way"}}) {
        QLabel label;
        label.setText(c.title);
        OnboardingBaseViewController::highlightTitleRange(&label, c.piece, QColor(0x5B, 0x5B, 0x5B));
        EXPECT_EQ(label.text(), c.html) << c.title << " / " << c.piece;
    }
    // An empty title stays empty rather than gaining markup.
    QLabel empty;
    OnboardingBaseViewController::highlightTitleRange(&empty, "x", Qt::black);
    EXPECT_TRUE(empty.text().isEmpty());
}

TEST(Onboarding, StripsRepeatTheThirteenCoversAndStopQuietlyWhenStill) {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    CollectionAutoSrcollView strip;
    CollectionView& list = *strip.thumbCollectionView();
    // Items 12 and 13 straddle the end of the list, and item 13 maps back to the first cover
    // through item % 13.
    for (auto [item, thumb] : {std::pair{0, "book_sample_1"}, {12, "book_sample_13"}, {13, "book_sample_1"},
                               {CollectionAutoSrcollView::index, "book_sample_4"}}) {
        auto* cell = dynamic_cast<OnboardingThumbCell*>(strip.cellForItem(list, item));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->titleLabel()->text().toStdString(), strip.thumbList()[static_cast<size_t>(item) % 13].title);
        EXPECT_EQ(strip.thumbList()[static_cast<size_t>(item) % 13].thumb, thumb);
    }
    // Stopping a strip that never started still logs the stop line and leaves it not running.
    strip.stopScroll();
    EXPECT_TRUE(console.contains("===> stop scroll ob"));
    EXPECT_FALSE(strip.isRunning());
}
