/*
 * Checks, frame by frame, that sliding a sheet over a screen placed below the status bar leaves
 * the rows above the sheet showing that screen's earlier pixels under the dim colour. Each route
 * builds its own test environment, interstitial counter and Home window, opens a screen from Home
 * with the mouse, captures the window, turns animation frames on and presents the sheet. Each
 * frame's window is then compared row by row with the dimmed capture, and frames are turned off
 * and the window emptied before the next route.
 */
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QPushButton>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

#include "Ads/InterstitialAdService.h"
#include "Components/Others/SymbolButton.h"
#include "Framework/AnimatedValue.h"
#include "Framework/NavigationController.h"
#include "Framework/PresentationContainer.h"
#include "Framework/Window.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/ScaledChild.h"
#include "Support/Ui/ScreenTestSupport.h"
#include "Support/Ui/WindowPixels.h"
#include "Views/Audio/SelectNoiseView.h"
#include "Views/Audio/SetupSoundViewController.h"
#include "Views/Home/HomeHeader.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Search/SearchMainViewController.h"

using namespace vireloom;

namespace {

// Asserts the widget exists and is visible before clicking its middle, then gives the click a
// second of test time.
void click(QWidget* w, test::TestEnvironment& env) {
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    env.advance(1);
}

}  // namespace

// The app's screens that lie below the status bar (Music, Search) sit in a layer shaped like their card;
// frame by frame while a sheet slides in over one of them, the rows above the sheet show that screen as it
// was, dimmed, in its place: at one device pixel to a point and, in a child process each, at 1.5 and 2.
TEST(SheetOverAppScreen, FramesShowTheScreenBehindInItsPlaceAtEveryScale) {
    test::expectPassesAtLargerScales();
    struct Route {
        const char* name;
        // Opens the screen from Home with the mouse; returns it.
        std::function<ViewController*(HomeViewController&, test::TestEnvironment&)> open;
        // Slides the sheet in over it.
        std::function<void(ViewController&)> present;
    };
    const Route routes[] = {
        {"White Noise over Music",
         [](HomeViewController& home, test::TestEnvironment& env) {
             click(home.buttonRadioBtn(), env);
             return home.presentedViewController();
         },
         [](ViewController& music) {
             QWidget* more = static_cast<SetupSoundViewController&>(music).selectNoiseView()->moreButton();
             QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
         }},
        {"the summary options over Search",
         [](HomeViewController& home, test::TestEnvironment& env) {
             click(home.headerView()->moreButton(), env);
             return home.presentedViewController();
         },
         [](ViewController& search) {
             static_cast<SearchMainViewController&>(search).presentOptionsModal(
                 BookSearchModel{"Walden", "", "Thoreau", {}}, "book_sample_1");
         }},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        test::TestEnvironment env;
        test::CountingInterstitials interstitials;
        InterstitialAdService::setSharedForTesting(&interstitials);
        UserDefaultService::shared().setIsShowGuide(false);
        ASSERT_TRUE(test::startStoresWithRemoteConfig(env));
        auto home = std::make_shared<HomeViewController>();
        Window window;
        window.setRootViewController(std::make_shared<NavigationController>(home));
        window.makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        env.advance(1);
        // Each route returns the screen Home presents after the click; a null screen ends the
        // route at the next assert.
        ViewController* screen = route.open(*home, env);
        ASSERT_NE(screen, nullptr);
        ASSERT_GT(screen->view()->mapTo(&window, QPoint()).y(), 0) << "the screen lies below the status bar";
        // The screen as shown before the sheet; every frame is compared with it once it is dimmed.
        const QImage before = test::shownPixels(window);
        const double ratio = window.devicePixelRatioF();
        AnimatedValue::setFramesEnabled(true);
        route.present(*screen);
        // The newest presentation layer carries the sheet; its screen must differ from the opened
        // screen, so the sheet really went on top of it.
        const PresentationContainer* layer = window.presentations().back();
        ASSERT_NE(layer->screen(), screen);
        // Twelve frames at 60 a second cover a fifth of a second of the slide; the loop stops at
        // the first failure so one fault is not reported twelve times.
        for (int frame = 0; frame < 12 && !::testing::Test::HasFailure(); ++frame) {
            env.advance(1.0 / 60);
            // Only the whole device-pixel rows above the sheet's top are compared: with the top at
            // 200.5 points and a ratio of 1.5, floor(300.75) gives 300 rows.
            const int rows = static_cast<int>(std::floor(layer->sheet()->geometry().top() * ratio));
            // The expected picture is the earlier capture under the dim view's window colour; -1
            // means no compared row differs.
            EXPECT_EQ(test::firstRowApart(test::shownPixels(window), test::under(before, layer->dimView()->palette().color(QPalette::Window)), rows), -1)
                << "frame " << frame << ", the sheet's top at " << layer->sheet()->y();
        }
        // Frames off again, and the window emptied and the interstitial hook cleared before the
        // next route builds its own.
        AnimatedValue::setFramesEnabled(false);
        env.advance(1);
        window.setRootViewController(nullptr);
        InterstitialAdService::setSharedForTesting(nullptr);
    }
}
