/*
 * Exercises the anchor-based layout helpers, an animated constraint constant, a scrolling root
 * with a pinned footer, and three widgets: the activity indicator, the toast and the alert. Each
 * test makes a `TestEnvironment`, whose `advance` moves time forward so that timers, animations
 * and closing transitions finish at exact points. Geometry is checked against numbers worked out
 * from the anchors, both before and after the parent changes size. Widget tests check state at set
 * times, such as a spinner's phase, whether a toast is still current, and when an alert action
 * runs.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "Framework/ActivityIndicator.h"
#include "Framework/AlertController.h"
#include "Framework/Anchors.h"
#include "Framework/DesktopScrollInput.h"
#include "Framework/ScrollingRoot.h"
#include "Framework/Toast.h"
#include "Framework/Window.h"
#include "Platform/ScreenMetrics.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/RecordingScreen.h"

using namespace vireloom;

TEST(LayoutHelpers, PlaceViewsByEdgesCentresSizesAndOtherViewsAndFollowTheParent) {
    test::TestEnvironment env;
    QWidget popup;
    popup.resize(393, 852);
    popup.show();
    auto* card = new QWidget(&popup);
    auto* title = new QWidget(card);
    auto* cancel = new QWidget(card);
    auto* accept = new QWidget(card);
    auto* header = new QWidget(&popup);

    Anchors(card).horizontalEdges(&popup, 26);
    Anchors(card).centerY(centerYOf(&popup));
    Anchors(card).height(300);
    Anchors(title).centerX(centerXOf(card));
    Anchors(title).top(topOf(card), 20);
    Anchors(title).size(100, 30);
    // Defined before the view it leans on: the order of constraints does not matter.
    Anchors(accept).right(rightOf(card), -20);
    Anchors(accept).centerY(centerYOf(cancel));
    Anchors(accept).width(widthOf(card), 0.5);
    Anchors(accept).height(heightOf(cancel));
    Anchors(cancel).left(leftOf(card), 20);
    Anchors(cancel).top(bottomOf(title), 20);
    Anchors(cancel).bottom(bottomOf(card), -20);
    Anchors(cancel).width(100);
    Anchors(header).horizontalEdges(&popup);
    Anchors(header).top(topOf(&popup));
    Anchors(header).height(50);

    // The card is inset 26 on each side of the 393-wide popup, so it is 393 − 52 = 341 wide. It is
    // centred on 852 / 2 = 426, so with a height of 300 its top is 426 − 150 = 276.
    EXPECT_EQ(card->geometry(), QRect(26, 276, 341, 300));
    // Centring a 100-wide view in 341 gives an x of 170.5 − 50 = 120.5, which lays out at 121.
    EXPECT_EQ(title->geometry(), QRect(121, 20, 100, 30));
    // The top is the title's bottom (20 + 30) plus 20, which is 70. The bottom is the card's 300 −
    // 20 = 280, giving a height of 210.
    EXPECT_EQ(cancel->geometry(), QRect(20, 70, 100, 210));
    // Half of 341 is 170.5, laid out as 170. The right edge is 341 − 20 = 321, so x = 321 − 170 =
    // 151.
    EXPECT_EQ(accept->geometry(), QRect(151, 70, 170, 210));
    EXPECT_EQ(header->geometry(), QRect(0, 0, 393, 50));

    popup.resize(500, 600);
    // The new width is 500 − 2 × 26 = 448, and the new top is 600 / 2 − 150 = 150.
    EXPECT_EQ(card->geometry(), QRect(26, 150, 448, 300)) << "a parent's resize lays its children out again";
    EXPECT_EQ(accept->width(), 224);
    EXPECT_EQ(header->geometry(), QRect(0, 0, 500, 50));
    EXPECT_DOUBLE_EQ(scaled(20), 20 * ScreenMetrics::scale());
}

TEST(LayoutHelpers, AnAnimatedConstantReachesItsEndAtTheGivenVirtualTime) {
    test::TestEnvironment env;
    // The same run is made with animation frames on and off. With frames off, only the end state
    // is checked, since no in-between position is promised.
    for (bool frames : {true, false}) {
        AnimatedValue::setFramesEnabled(frames);
        QWidget parent;
        parent.resize(393, 852);
        auto* card = new QWidget(&parent);
        Anchors(card).horizontalEdges(&parent);
        Anchors(card).height(100);
        // The constant of 852 places the card's top at the parent's bottom, just out of view.
        auto top = Anchors(card).top(topOf(&parent), 852);
        int done = 0;
        top->animateConstant(752, 0.3, AnimationCurve::easeOut, [&](bool finished) { done += finished; });
        // Two halves of the 0.3 s duration: the callback must not report before the second half
        // ends.
        env.advance(0.15);
        if (frames) {
            EXPECT_TRUE(card->y() < 852 && card->y() > 752) << card->y();
        }
        EXPECT_EQ(done, 0);
        env.advance(0.15);
        EXPECT_EQ(card->y(), 752);
        EXPECT_EQ(done, 1);
        // With the top constraint inactive, nothing sets a y any more, so the last animated value
        // stays.
        top->setActive(false);
        EXPECT_EQ(card->y(), 752) << "without a vertical position the view stays";
    }
    // The frames flag is static state, so it is put back for the tests that follow.
    AnimatedValue::setFramesEnabled(false);
}

TEST(LayoutHelpers, ARootShorterThanItsDesignScrollsItsPageUnderThePinnedFooterByWheelAndDrag) {
    test::TestEnvironment env;
    QWidget root;
    root.resize(393, 400);
    root.show();
    auto* title = new QWidget(&root);
    auto* field = new QWidget(&root);
    auto* footer = new QWidget(&root);
    Anchors(title).top(topOf(&root), 20);
    Anchors(title).horizontalEdges(&root);
    Anchors(title).height(40);
    // The field leans on the footer, which lies where the design puts it on the page.
    Anchors(field).bottom(topOf(footer), -10);
    Anchors(field).horizontalEdges(&root, 16);
    Anchors(field).height(50);
    Anchors(footer).bottom(bottomOf(&root));
    Anchors(footer).horizontalEdges(&root);
    Anchors(footer).height(100);
    ScrollingRoot::pin(footer);
    // The design height is 600 and the root is 400 high, so the page can scroll 200.
    auto* page = ScrollingRoot::install(&root, [] { return 600.0; });

    // The page's top shows; the footer keeps the window's bottom, over the field.
    EXPECT_EQ(page->maxOffset(), 200);
    EXPECT_EQ(title->geometry(), QRect(0, 20, 393, 40));
    EXPECT_EQ(footer->geometry(), QRect(0, 300, 393, 100));
    // In the design, the footer's top is 600 − 100 = 500 and the field's bottom is 490, so the
    // field's top of 440 lies below the 400-high window.
    EXPECT_EQ(field->geometry().top(), 440);
    // Four notches down the wheel (60 each) reach the page's end: everything lies as the design puts it, 200 up.
    for (int notch = 0; notch < 4; ++notch) test::wheelAt(&root, QPoint(200, 100), QPoint(0, -120));
    // Four notches of 60 make 240, which is past the 200 maximum, so the offset stops at 200.
    EXPECT_EQ(page->offset(), 200);
    EXPECT_EQ(title->geometry().top(), -180);
    EXPECT_EQ(field->geometry(), QRect(16, 240, 361, 50));
    EXPECT_EQ(footer->geometry(), QRect(0, 300, 393, 100));
    // A slow drag down, begun on the footer, brings the page back by its length.
    test::dragAt(&root, QPoint(200, 320), QPoint(200, 420), 10, 40);
    // Waits out any glide the drag starts, so the offset read next is final.
    env.advance(DesktopScrollInput::glideSeconds);
    EXPECT_EQ(page->offset(), 100);
    EXPECT_EQ(field->geometry().top(), 340);

    // As tall as its design, the root lays out as it always did and does not scroll.
    root.resize(393, 600);
    EXPECT_EQ(page->maxOffset(), 0);
    EXPECT_EQ(title->geometry().top(), 20);
    EXPECT_EQ(field->geometry().top(), 440);
    EXPECT_EQ(footer->geometry().top(), 500);
}

TEST(Widgets, IndicatorSpinsOnTheMainSchedulerToastLeavesOnTimeAlertActsAfterClosing) {
    test::TestEnvironment env;
    AnimatedValue::setFramesEnabled(false);
    ActivityIndicator spinner(ActivityIndicator::Style::large);
    EXPECT_TRUE(spinner.isHidden());
    spinner.startAnimating();
    env.advance(0.5);
    // Half a second of animation leaves the spinner at phase 6. Stopping must freeze it there and
    // hide it.
    EXPECT_EQ(spinner.phase(), 6);
    spinner.stopAnimating();
    env.advance(1);
    EXPECT_EQ(spinner.phase(), 6);
    EXPECT_TRUE(spinner.isHidden());

    Window window;
    window.makeKeyAndVisible();
    auto journal = std::make_shared<std::vector<std::string>>();
    auto home = test::RecordingScreen::make("H", journal);
    window.setRootViewController(home);
    auto* toast = Toast::show(home->view(), "Copied", 0.5);
    EXPECT_EQ(toast->text(), "Copied");
    EXPECT_LE((toast->geometry().center() - home->view()->rect().center()).manhattanLength(), 1);
    env.advance(0.5);
    // After its 0.5 s on screen the toast is still current while it fades. It is gone only once
    // `fadeSeconds` have also passed.
    EXPECT_EQ(Toast::current(home->view()), toast) << "still fading";
    env.advance(Toast::fadeSeconds);
    EXPECT_EQ(Toast::current(home->view()), nullptr);

    auto alert = AlertController::make("Delete?", "It can't be undone.");
    std::vector<std::string> ran;
    alert->addAction({"Cancel", AlertController::ActionStyle::cancel, [&] { ran.push_back("cancel"); }});
    alert->addAction({"Delete", AlertController::ActionStyle::destructive, [&] {
                          // Records "still open" if the action ran while the alert was still
                          // presented, so the expected "delete" shows the action waits for the
                          // close.
                          ran.push_back(home->presentedViewController() ? "still open" : "delete");
                      }});
    home->present(alert, true);
    env.advance(1);
    ASSERT_EQ(alert->buttons().size(), 2u);
    alert->buttons()[1]->click();
    // This second click, made while the alert is closing, must run nothing; only the first tap's
    // action is recorded.
    alert->buttons()[0]->click();
    EXPECT_TRUE(ran.empty());
    env.advance(1);
    EXPECT_EQ(ran, std::vector<std::string>{"delete"});
}
