#include <gtest/gtest.h>

#include <QWidget>

#include "Ads/AppOpenAdService.h"
#include "Ads/InterstitialAdService.h"
#include "Framework/AnimatedValue.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Platform/AdNetwork.h"
#include "Platform/AdUnitIds.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"
#include "Views/Home/HomeViewController.h"

using namespace vireloom;
using Format = AdNetwork::Format;

namespace {

// One stream's outcome: the values it gave and whether it ended.
struct Outcome {
    std::vector<bool> values;
    bool completed = false;
};

struct AdsFixture {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    DisposeBag bag;

    AdsFixture() {
        RemoteConfigManagerImpl::shared();
    }
    ~AdsFixture() { bag.clear(); }
    void setInterstitials(bool enable, std::int64_t pause) {
        AdsConfigModel config;
        config.interstital = {enable, pause};
        RemoteConfigManagerImpl::shared().adsConfigPublisher.accept(config);
    }
    void setLastShown(std::int64_t seconds) { UserDefaultService::shared().setAdsConfig(AdsModel{seconds}); }
    std::int64_t lastShown() { return UserDefaultService::shared().adsConfig().interstitialLastTime; }
    std::shared_ptr<Outcome> collect(const Observable<bool>& stream) {
        auto out = std::make_shared<Outcome>();
        stream.subscribe([out](const bool& v) { out->values.push_back(v); }, {}, [out] { out->completed = true; })
            .disposed(bag);
        return out;
    }
    InterstitialAdService& interstitials() { return InterstitialAdService::shared(); }
    AdNetwork& network() { return AdNetwork::shared(); }
};

}  // namespace

TEST(InterstitialAds, ArePacedStrictlyByTheRemotePause) {
    struct Case {
        bool enable;
        std::int64_t now, last, pause;
        bool due;
    };
    for (const Case& c : {Case{true, 1'000'060, 1'000'000, 60, false}, Case{true, 1'000'061, 1'000'000, 60, true},
                          Case{true, 1'000'000, 1'000'000, 0, false}, Case{true, 1'000'001, 1'000'000, 0, true},
                          Case{true, 999'000, 1'000'000, 60, false},  // the clock set back
                          Case{false, 2'000'000, 0, 0, false}}) {
        EXPECT_EQ(InterstitialAdService::isDue(c.enable, c.now, c.last, c.pause), c.due) << c.now << " " << c.pause;
    }
}

TEST(InterstitialAds, ADueCheckLoadsWithFallbackPresentsAndPacesTheNextOne) {
    AdsFixture f;
    f.setInterstitials(true, 60);
    const std::int64_t start = InterstitialAdService::nowSeconds();
    f.setLastShown(start - 61);
    f.network().scriptLoad(Format::interstitial, {AppError{"MobileAds", 3, "No fill"}, 0.2});
    f.network().scriptLoad(Format::interstitial, {std::nullopt, 0.3});

    auto screen = std::make_shared<HomeViewController>();
    auto shown = f.collect(f.interstitials().showInterstitialIfDue(screen.get()));
    f.env.advance(0.4);
    EXPECT_TRUE(shown->values.empty()) << "waits for the fallback";
    f.env.advance(0.2);
    EXPECT_EQ(shown->values, std::vector<bool>{true});
    EXPECT_EQ(f.network().loadRequests(Format::interstitial),
              (std::vector<std::string>{AdUnitIds::interstitialPrimary(), AdUnitIds::interstitialFallback()}));
    ASSERT_EQ(f.network().presentedAds().size(), 1u);
    EXPECT_EQ(f.network().presentedAds()[0].unitId, AdUnitIds::interstitialFallback());
    // The time is written when the ad is handed over, not when it is dismissed.
    EXPECT_EQ(f.lastShown(), start + 1);
    EXPECT_TRUE(f.console.contains("Failed to load interstitial ad with error: No fill"));
    EXPECT_TRUE(f.console.contains("Interstitial Ad will present full screen content."));

    // Dismissal drops the ad and loads the next one at once; it waits for the next due check.
    f.network().scriptLoad(Format::interstitial, {});
    f.network().dismissDisplayedAd();
    f.env.advance(0.1);
    EXPECT_TRUE(f.interstitials().hasInterstitialAd());
    auto early = f.collect(f.interstitials().showInterstitialIfDue(screen.get()));
    f.env.advance(1);
    EXPECT_TRUE(early->values.empty());
    EXPECT_TRUE(early->completed);
    EXPECT_EQ(f.network().presentedAds().size(), 1u);

    // A remote change of the pause takes effect at the very next check.
    f.setInterstitials(true, 0);
    auto later = f.collect(f.interstitials().showInterstitialIfDue(screen.get()));
    EXPECT_EQ(later->values, std::vector<bool>{true}) << "a held ad shows at once";
    EXPECT_EQ(f.network().presentedAds().size(), 2u);
}

TEST(InterstitialAds, FailuresAndTheRemoteSwitch) {
    {
        // Both units fail: false, nothing shown, nothing held, the pacing time untouched.
        AdsFixture f;
        f.setInterstitials(true, 10);
        auto shown = f.collect(f.interstitials().showInterstitialIfDue(nullptr));
        f.env.advance(1);
        EXPECT_EQ(shown->values, std::vector<bool>{false});
        EXPECT_EQ(f.network().loadRequests(Format::interstitial).size(), 2u);
        EXPECT_FALSE(f.interstitials().hasInterstitialAd());
        EXPECT_EQ(f.lastShown(), 0);
        // Home's first appearance starts the pacing once; a recorded time is kept.
        InterstitialAdService::startPacingIfUnset();
        EXPECT_EQ(f.lastShown(), InterstitialAdService::nowSeconds());
        f.setLastShown(5);
        InterstitialAdService::startPacingIfUnset();
        EXPECT_EQ(f.lastShown(), 5);
    }
    {
        // Switched off: preload and check complete empty and change nothing; a held ad stays held.
        AdsFixture f;
        f.setInterstitials(true, 10);
        f.network().scriptLoad(Format::interstitial, {});
        auto preload = f.collect(f.interstitials().preloadInterstitial());
        f.env.advance(0.1);
        EXPECT_EQ(preload->values, std::vector<bool>{true});
        f.setInterstitials(false, 0);
        auto off = f.collect(f.interstitials().preloadInterstitial());
        auto check = f.collect(f.interstitials().showInterstitialIfDue(nullptr));
        f.env.advance(1);
        EXPECT_TRUE(off->values.empty() && off->completed);
        EXPECT_TRUE(check->values.empty() && check->completed);
        EXPECT_TRUE(f.interstitials().hasInterstitialAd());
        EXPECT_EQ(f.network().loadRequests(Format::interstitial).size(), 1u);
    }
    {
        // A presentation that fails drops the ad and preloads again; the time was already written.
        AdsFixture f;
        f.setInterstitials(true, 0);
        f.network().scriptLoad(Format::interstitial, {});
        f.collect(f.interstitials().preloadInterstitial());
        f.env.advance(1.1);
        f.network().scriptPresentFailure(AppError{"MobileAds", 5, "Gone"});
        auto shown = f.collect(f.interstitials().showInterstitialIfDue(nullptr));
        EXPECT_EQ(shown->values, std::vector<bool>{true});
        EXPECT_FALSE(f.interstitials().hasInterstitialAd());
        EXPECT_EQ(f.lastShown(), InterstitialAdService::nowSeconds());
        EXPECT_TRUE(f.console.contains("Interstitial Ad did fail to present full screen content."));
        f.env.advance(0.1);
        EXPECT_EQ(f.network().loadRequests(Format::interstitial).size(), 3u);
    }
}

TEST(AppOpenAds, AreFreshForFourHoursAndRefusedWhileLoadingOrHeld) {
    AdsFixture f;
    auto& service = AppOpenAdService::shared();
    f.network().scriptLoad(Format::appOpen, {std::nullopt, 0.5});
    std::optional<AppError> refused;
    bool loaded = false;
    service.loadAppOpenAd().subscribe([&](const AppOpenAdService::Ad&) { loaded = true; }).disposed(f.bag);
    EXPECT_TRUE(service.isLoadingAd()) << "marked when the stream is made";
    service.loadAppOpenAd().subscribe({}, [&](const AppError& e) { refused = e; }).disposed(f.bag);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, (AppError{"OpenAdService", -1, "Ad is already loading or available"}));

    // A show while the load runs does not wait for it: false, and the load's ad stays held.
    auto duringLoad = f.collect(service.showAppOpenAdIfAvailable());
    EXPECT_EQ(duringLoad->values, std::vector<bool>{false});
    EXPECT_TRUE(f.console.contains("Failed to preload ad: Ad is already loading or available"));
    f.env.advance(0.6);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(service.hasAppOpenAd());

    // 14,399 s old: shown; a second show while it is on screen gives false.
    f.env.advance(14'399 - 0.1);
    auto fresh = f.collect(service.showAppOpenAdIfAvailable());
    EXPECT_EQ(fresh->values, std::vector<bool>{true});
    EXPECT_TRUE(service.isShowingAd());
    EXPECT_EQ(f.collect(service.showAppOpenAdIfAvailable())->values, std::vector<bool>{false});

    // Dismissed: cleared, and the next one is preloaded (here: no fill).
    f.network().scriptLoad(Format::appOpen, {});
    f.network().dismissDisplayedAd();
    EXPECT_FALSE(service.isShowingAd());
    f.env.advance(0.1);
    EXPECT_TRUE(f.console.contains("Preload App Open: successfully."));

    // 14,400 s old: not ready; a new load is made and shown when it arrives.
    f.env.advance(14'400);
    f.network().scriptLoad(Format::appOpen, {std::nullopt, 1});
    auto stale = f.collect(service.showAppOpenAdIfAvailable());
    EXPECT_TRUE(f.console.contains("App open ad is not ready yet."));
    EXPECT_TRUE(stale->values.empty());
    f.env.advance(1.1);
    EXPECT_EQ(stale->values, std::vector<bool>{true});
    EXPECT_EQ(f.network().presentedAds().size(), 2u);
}

TEST(AppOpenAds, TheFlowsEndHandsARegisteredScreenOverToHome) {
    AdsFixture f;
    Window window;
    auto splash = std::make_shared<BaseViewController>();
    window.setRootViewController(splash);
    window.makeKeyAndVisible();
    auto& service = AppOpenAdService::shared();
    service.setAppOpenAdServiceDelegate(splash);

    // No fresh ad: the show hands over at once (and loads, which fails here).
    auto shown = f.collect(service.showAppOpenAdIfAvailable());
    f.env.advance(2);
    EXPECT_EQ(shown->values, std::vector<bool>{false});
    EXPECT_NE(dynamic_cast<HomeViewController*>(window.rootViewController()), nullptr);
    EXPECT_EQ(window.rootViewController()->presentedViewController(), nullptr);
    EXPECT_EQ(service.appOpenAdServiceDelegate(), nullptr);

    // Without a delegate a dismissal leaves the screens alone.
    ViewController* home = window.rootViewController();
    f.network().scriptLoad(Format::appOpen, {});
    service.loadAppOpenAd().subscribe([](const AppOpenAdService::Ad&) {}).disposed(f.bag);
    f.env.advance(0.1);
    f.collect(service.showAppOpenAdIfAvailable());
    f.network().dismissDisplayedAd();
    f.env.advance(1);
    EXPECT_EQ(window.rootViewController(), home);
}
