/*
 * Keeps at most one interstitial and paces its showing by a last-presentation time in the
 * persistent settings. showInterstitialIfDue checks the remote enable flag and pause against that
 * time. It then presents a held ad, or preloads one (primary unit, then fallback) and presents it
 * if the screen still exists. presentInterstitial stamps the time at once. The dismiss and fail
 * callbacks drop the ad and preload the next. Long-running chains sit in the service's dispose bag
 * and check a weak copy of alive_, so they stop acting once the service is destroyed.
 */
#include "InterstitialAdService.h"

#include <QWidget>
#include <cmath>

#include "Framework/ViewController.h"
#include "Platform/AdUnitIds.h"
#include "Platform/Console.h"
#include "Platform/SharedInstance.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"

namespace vireloom {

namespace {
InterstitialAdService* gReplacement = nullptr;

class SharedInterstitialAdService : public InterstitialAdService {};

SharedInstance<InterstitialAdService>& instance() {
    static auto& service = *new SharedInstance<InterstitialAdService>([] { return std::make_shared<SharedInterstitialAdService>(); });
    return service;
}
}  // namespace

InterstitialAdService& InterstitialAdService::shared() { return gReplacement ? *gReplacement : *instance(); }

void InterstitialAdService::setSharedForTesting(InterstitialAdService* service) {
    gReplacement = service;
    SharedInstanceRegistry::made([] {
        gReplacement = nullptr;
        return std::shared_ptr<void>();
    });
}

void InterstitialAdService::resetSharedForTesting() { instance().take(); }

InterstitialAdService::~InterstitialAdService() = default;

// llround rounds half away from zero: 1700000000.5 becomes 1700000001.
std::int64_t InterstitialAdService::nowSeconds() { return static_cast<std::int64_t>(std::llround(appClock().now())); }

bool InterstitialAdService::isDue(bool enabled, std::int64_t now, std::int64_t last, std::int64_t pause) {
    // Strictly greater: with pause 60 and last 1000, now 1060 is not due and 1061 is.
    return enabled && now - last > pause;
}

Observable<bool> InterstitialAdService::loadInterstitial(const std::string& unit) {
    std::weak_ptr<int> alive = alive_;
    return Observable<bool>::create([this, alive, unit](Emitter<bool> emitter) {
        // A destroyed service completes without a value, which subscribers see differently from
        // false.
        if (alive.expired()) {
            emitter.onCompleted();
            return Disposable();
        }
        AdNetwork::shared().load(AdNetwork::Format::interstitial, unit,
                                 [this, alive, emitter](std::optional<AdNetwork::Ad> ad, std::optional<AppError> error) {
                                     if (alive.expired()) {
                                         emitter.onCompleted();
                                         return;
                                     }
                                     // A failed load reports false rather than an error and leaves
                                     // any held ad untouched.
                                     if (!ad) {
                                         Console::log("Failed to load interstitial ad with error: " +
                                                      error.value_or(AdNetwork::noFillError()).localizedDescription());
                                         emitter.success(false);
                                         return;
                                     }
                                     // A successful load replaces any ad already held.
                                     interstitialAd_ = *ad;
                                     Console::log("InterstitialAd ad loaded.");
                                     emitter.success(true);
                                 });
        return Disposable();
    });
}

Observable<bool> InterstitialAdService::preloadInterstitial() {
    std::weak_ptr<int> alive = alive_;
    return Observable<bool>::create([this, alive](Emitter<bool> emitter) {
        // Read when subscribed, so a configuration fetched later takes effect on the next
        // subscription.
        const bool enabled = RemoteConfigManagerImpl::shared().adsConfigValue().interstital.enable;
        if (alive.expired() || !enabled) {
            emitter.onCompleted();
            return Disposable();
        }
        // A held ad answers true without loading.
        if (interstitialAd_) {
            emitter.success(true);
            return Disposable();
        }
        // The chain lives in the service's bag, so a load outlives the screen that asked.
        loadInterstitial(AdUnitIds::interstitialPrimary())
            .subscribeOn(sharedSchedulers().main)
            .subscribe(
                [this, alive, emitter](const bool& loaded) {
                    // Only a false from the primary unit leads to the fallback; a destroyed
                    // service passes its value on instead.
                    if (loaded || alive.expired()) {
                        emitter.success(loaded);
                        return;
                    }
                    // The fallback's answer is final: false means neither unit filled.
                    loadInterstitial(AdUnitIds::interstitialFallback())
                        .observeOn(sharedSchedulers().main)
                        .subscribe([emitter](const bool& fallback) { emitter.success(fallback); },
                                   [emitter](const AppError& e) { emitter.onError(e); },
                                   [emitter] { emitter.onCompleted(); })
                        .disposed(disposeBag_);
                },
                [emitter](const AppError& e) { emitter.onError(e); })
            .disposed(disposeBag_);
        return Disposable();
    });
}

Observable<bool> InterstitialAdService::showInterstitialIfDue(ViewController* screen) {
    std::weak_ptr<ViewController> weakScreen = screen ? screen->weak_from_this() : std::weak_ptr<ViewController>();
    std::weak_ptr<int> alive = alive_;
    return Observable<bool>::create([this, alive, weakScreen](Emitter<bool> emitter) {
        const auto config = RemoteConfigManagerImpl::shared().adsConfigValue().interstital;
        // Both times are whole seconds; last is 0 while nothing has been recorded.
        const std::int64_t now = nowSeconds();
        const std::int64_t last = UserDefaultService::shared().adsConfig().interstitialLastTime;
        Console::log("===> Current Time 1: " + std::to_string(now) + " - Last Time: " + std::to_string(last));
        // When not due, the observable completes without a value, so subscribers see neither true
        // nor false.
        if (alive.expired() || !isDue(config.enable, now, last, config.time)) {
            emitter.onCompleted();
            return Disposable();
        }
        Console::log("===> Current Time 2: " + std::to_string(now) + " - Last Time: " + std::to_string(last));
        if (interstitialAd_) {
            // presentInterstitial does not read its screen argument, so an expired weak screen
            // passes null here.
            presentInterstitial(weakScreen.lock().get());
            emitter.success(true);
            return Disposable();
        }
        // The preload may complete without a value if interstitials were switched off in the
        // meantime; that completion is forwarded.
        preloadInterstitial()
            .observeOn(sharedSchedulers().main)
            .subscribe(
                [this, alive, weakScreen, emitter](const bool& loaded) {
                    if (!loaded || alive.expired()) {
                        emitter.success(false);
                        return;
                    }
                    // A screen that has gone in the meantime gets nothing: the ad stays held.
                    auto screen = weakScreen.lock();
                    if (!screen) {
                        emitter.success(false);
                        return;
                    }
                    presentInterstitial(screen.get());
                    emitter.success(true);
                },
                [emitter](const AppError& e) { emitter.onError(e); }, [emitter] { emitter.onCompleted(); })
            .disposed(disposeBag_);
        return Disposable();
    });
}

void InterstitialAdService::presentInterstitial(ViewController* screen) {
    (void)screen;  // the stand-in network shows its ads over the whole window
    // The time is stamped whether or not an ad was held, so the pause restarts from now either
    // way.
    if (interstitialAd_) AdNetwork::shared().present(*interstitialAd_, this);
    UserDefaultService& store = UserDefaultService::shared();
    // Read-modify-write of the whole ads record, keeping its other fields.
    AdsModel record = store.adsConfig();
    record.interstitialLastTime = nowSeconds();
    store.setAdsConfig(record);
}

void InterstitialAdService::startPacingIfUnset() {
    UserDefaultService& store = UserDefaultService::shared();
    AdsModel record = store.adsConfig();
    // Any nonzero time is kept, however old; only the never-set 0 is replaced.
    if (record.interstitialLastTime != 0) return;
    record.interstitialLastTime = nowSeconds();
    store.setAdsConfig(record);
}

void InterstitialAdService::adWillPresentFullScreenContent() {
    Console::log("Interstitial Ad will present full screen content.");
}

void InterstitialAdService::adDidDismissFullScreenContent() {
    Console::log("Interstitial Ad did dismiss full screen content.");
    // Dropping the ad first makes preloadAgain load a new one instead of answering true for the
    // old one.
    interstitialAd_.reset();
    preloadAgain();
}

void InterstitialAdService::adDidFailToPresentFullScreenContent(const AppError&) {
    Console::log("Interstitial Ad did fail to present full screen content.");
    interstitialAd_.reset();
    preloadAgain();
}

void InterstitialAdService::preloadAgain() {
    // The result is ignored; the subscription lives in the service's bag, so the load finishes
    // after this callback returns.
    preloadInterstitial().observeOn(sharedSchedulers().main).subscribe([](const bool&) {}).disposed(disposeBag_);
}

}  // namespace vireloom
