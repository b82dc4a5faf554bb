#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "Framework/ActivityIndicator.h"
#include "Framework/AlertController.h"
#include "Framework/Anchors.h"
#include "Framework/Toast.h"
#include "Framework/Window.h"
#include "Platform/ScreenMetrics.h"
#include "Support/Core/TestEnvironment.h"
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

    EXPECT_EQ(card->geometry(), QRect(26, 276, 341, 300));
    EXPECT_EQ(title->geometry(), QRect(121, 20, 100, 30));
    EXPECT_EQ(cancel->geometry(), QRect(20, 70, 100, 210));
    EXPECT_EQ(accept->geometry(), QRect(151, 70, 170, 210));
    EXPECT_EQ(header->geometry(), QRect(0, 0, 393, 50));

    popup.resize(500, 600);
    EXPECT_EQ(card->geometry(), QRect(26, 150, 448, 300)) << "a parent's resize lays its children out again";
    EXPECT_EQ(accept->width(), 224);
    EXPECT_EQ(header->geometry(), QRect(0, 0, 500, 50));
    EXPECT_DOUBLE_EQ(scaled(20), 20 * ScreenMetrics::scale());
}

TEST(LayoutHelpers, AnAnimatedConstantReachesItsEndAtTheGivenVirtualTime) {
    test::TestEnvironment env;
    for (bool frames : {true, false}) {
        AnimatedValue::setFramesEnabled(frames);
        QWidget parent;
        parent.resize(393, 852);
        auto* card = new QWidget(&parent);
        Anchors(card).horizontalEdges(&parent);
        Anchors(card).height(100);
        auto top = Anchors(card).top(topOf(&parent), 852);
        int done = 0;
        top->animateConstant(752, 0.3, AnimationCurve::easeOut, [&](bool finished) { done += finished; });
        env.advance(0.15);
        if (frames) {
            EXPECT_TRUE(card->y() < 852 && card->y() > 752) << card->y();
        }
        EXPECT_EQ(done, 0);
        env.advance(0.15);
        EXPECT_EQ(card->y(), 752);
        EXPECT_EQ(done, 1);
        top->setActive(false);
        EXPECT_EQ(card->y(), 752) << "without a vertical position the view stays";
    }
    AnimatedValue::setFramesEnabled(false);
}

TEST(Widgets, IndicatorSpinsOnTheMainSchedulerToastLeavesOnTimeAlertActsAfterClosing) {
    test::TestEnvironment env;
    AnimatedValue::setFramesEnabled(false);
    ActivityIndicator spinner(ActivityIndicator::Style::large);
    EXPECT_TRUE(spinner.isHidden());
    spinner.startAnimating();
    env.advance(0.5);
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
    EXPECT_EQ(Toast::current(home->view()), toast) << "still fading";
    env.advance(Toast::fadeSeconds);
    EXPECT_EQ(Toast::current(home->view()), nullptr);

    auto alert = AlertController::make("Delete?", "It can't be undone.");
    std::vector<std::string> ran;
    alert->addAction({"Cancel", AlertController::ActionStyle::cancel, [&] { ran.push_back("cancel"); }});
    alert->addAction({"Delete", AlertController::ActionStyle::destructive, [&] {
                          ran.push_back(home->presentedViewController() ? "still open" : "delete");
                      }});
    home->present(alert, true);
    env.advance(1);
    ASSERT_EQ(alert->buttons().size(), 2u);
    alert->buttons()[1]->click();
    alert->buttons()[0]->click();
    EXPECT_TRUE(ran.empty());
    env.advance(1);
    EXPECT_EQ(ran, std::vector<std::string>{"delete"});
}
