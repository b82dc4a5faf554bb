/*
 * Tests the splash screen's hand-over to Home against a scripted consent form. SplashFixture
 * installs the script before the splash is shown, so the form behaves as scripted from the start.
 * homeIsRoot tells whether Home has replaced the splash as the window's root. appOpenPreloads
 * counts the app-open ad requests made. Home follows only once both the five-second countdown and
 * the consent answer are done, whichever comes later, and in these cases the ads start at most
 * once.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "Ads/AppOpenAdService.h"
#include "Desktop/ConsentForm.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/Window.h"
#include "Platform/AdNetwork.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Splash/SplashViewController.h"

using namespace vireloom;

namespace {

struct SplashFixture {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    Window window;
    std::shared_ptr<SplashViewController> splash = std::make_shared<SplashViewController>();

    explicit SplashFixture(ConsentForm::Script script) {
        ConsentForm::setScriptForTesting(script);
        window.setRootViewController(splash);
        window.makeKeyAndVisible();
    }
    bool homeIsRoot() const { return dynamic_cast<HomeViewController*>(window.rootViewController()) != nullptr; }
    std::size_t appOpenPreloads() { return AdNetwork::shared().loadRequests(AdNetwork::Format::appOpen).size(); }
};

}  // namespace

TEST(Splash, CountsDownAndHandsOverToHomeWhenConsentFinishesAfterTheCountdown) {
    test::ScreenWidth width(393);
    ConsentForm::Script script;
    script.delay = 7;
    script.canRequestAdsAfter = true;
    SplashFixture f(script);
    QLabel* label = f.splash->splashScreenLabel();
    // The count starts at 5 and drops by one each second, then ends on "Done.".
    EXPECT_EQ(label->text(), "App is done loading in: 5");
    test::saveGalleryShot(&f.window, "Splash-countdown", colorCream());
    std::vector<QString> shown;
    for (int second = 1; second <= 5; ++second) {
        f.env.advance(1);
        shown.push_back(label->text());
    }
    EXPECT_EQ(shown, (std::vector<QString>{"App is done loading in: 4", "App is done loading in: 3",
                                           "App is done loading in: 2", "App is done loading in: 1", "Done."}));
    EXPECT_FALSE(f.splash->isCountingDown());
    // At 6.9 s the form (delay 7) has not answered, so Home is not shown and no ad is requested.
    f.env.advance(1.9);
    EXPECT_FALSE(f.homeIsRoot());
    EXPECT_EQ(f.appOpenPreloads(), 0u) << "no start before consent";

    f.env.advance(1.5);  // consent at 7 s, then Home's presentation
    EXPECT_TRUE(f.homeIsRoot());
    EXPECT_EQ(f.window.rootViewController()->presentedViewController(), nullptr);
    EXPECT_TRUE(f.splash->isMobileAdsStartCalled());
    EXPECT_EQ(f.appOpenPreloads(), 1u);
    EXPECT_EQ(AppOpenAdService::shared().appOpenAdServiceDelegate(), nullptr);
}

TEST(Splash, ConsentOutcomesDecideTheAdsStartAndTheHandOver) {
    {
        // Fails after the countdown, ads may not be requested: printed, no start, Home all the same.
        ConsentForm::Script script;
        script.delay = 6;
        script.updateError = AppError{"Consent", 2, "Form unavailable"};
        SplashFixture f(script);
        // Eight seconds cover the 5 s countdown, the failure at 6 s and Home's presentation after
        // it.
        f.env.advance(8);
        EXPECT_TRUE(f.console.contains("Error: Form unavailable"));
        EXPECT_FALSE(f.splash->isMobileAdsStartCalled());
        EXPECT_EQ(f.appOpenPreloads(), 0u);
        EXPECT_TRUE(f.homeIsRoot());
    }
    {
        // Granted in an earlier run: started right away, and only once when consent answers.
        ConsentForm::Script script;
        script.delay = 2;
        script.canRequestAdsBefore = true;
        SplashFixture f(script);
        // With consent from an earlier run, the ads start within a tenth of a second, before the
        // form answers.
        f.env.advance(0.1);
        EXPECT_TRUE(f.splash->isMobileAdsStartCalled());
        EXPECT_EQ(f.appOpenPreloads(), 1u);
        // At 3.1 s the form (delay 2) has answered, and there is still one request.
        f.env.advance(3);
        EXPECT_EQ(f.appOpenPreloads(), 1u);
        // Consent came before the countdown ended: Home follows as soon as the countdown is done.
        EXPECT_FALSE(f.homeIsRoot());
        f.env.advance(3.5);  // the countdown ends at 5 s, then Home's presentation
        EXPECT_EQ(f.splash->splashScreenLabel()->text(), "Done.");
        EXPECT_TRUE(f.homeIsRoot());
        EXPECT_EQ(AppOpenAdService::shared().appOpenAdServiceDelegate(), nullptr);
    }
}
