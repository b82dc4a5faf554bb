/*
 * Keeps one app-open ad with its load time, plus flags that gate loading and showing.
 * showAppOpenAdIfAvailable presents a held ad younger than timeoutInterval; otherwise it hands the
 * splash over to Home, loads an ad and presents it when it arrives. loadAppOpenAd refuses while a
 * load runs or a fresh ad is held. The dismiss and fail callbacks drop the ad, clear the showing
 * flag, hand over to Home and start the next preload. Callbacks check a weak copy of alive_, so
 * they return early once the service is destroyed.
 */
#include "AppOpenAdService.h"

#include <QWidget>

#include "Ads/HomeHandOver.h"
#include "Framework/ViewController.h"
#include "Platform/AdUnitIds.h"
#include "Platform/Console.h"
#include "Platform/SharedInstance.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {
// When set, shared() answers with this service instead of the lazily made one; the pointer does
// not own it.
AppOpenAdService* gReplacement = nullptr;

// A subclass with a public default constructor, so make_shared can build a service whose own
// constructor is protected.
class SharedAppOpenAdService : public AppOpenAdService {};

SharedInstance<AppOpenAdService>& instance() {
    // The holder is allocated once and never freed, so it is never destroyed at program exit.
    static auto& service = *new SharedInstance<AppOpenAdService>([] { return std::make_shared<SharedAppOpenAdService>(); });
    return service;
}
}  // namespace

AppOpenAdService& AppOpenAdService::shared() { return gReplacement ? *gReplacement : *instance(); }

void AppOpenAdService::setSharedForTesting(AppOpenAdService* service) {
    gReplacement = service;
    // The callback handed to the registry clears gReplacement again and yields no instance.
    SharedInstanceRegistry::made([] {
        gReplacement = nullptr;
        return std::shared_ptr<void>();
    });
}

// take() empties the holder, so the next shared() builds a fresh service with no ad, flags or
// delegate.
void AppOpenAdService::resetSharedForTesting() { instance().take(); }

AppOpenAdService::~AppOpenAdService() = default;

AppError AppOpenAdService::refusalError() { return AppError{"OpenAdService", -1, "Ad is already loading or available"}; }

bool AppOpenAdService::hasFreshAd() const {
    // Fresh means an ad is held, its load time is recorded, and strictly less than 14400 s has
    // passed: an ad loaded at t=1000 is fresh until just before t=15400.
    return appOpenAd_ && loadTime_ && appClock().now() - *loadTime_ < timeoutInterval;
}

void AppOpenAdService::setAppOpenAdServiceDelegate(const std::shared_ptr<ViewController>& screen) { delegate_ = screen; }

void AppOpenAdService::presentHomeFromAdDelegate() {
    // Locking first and resetting before the hand-over means a second call finds no delegate and
    // does nothing, so Home is presented at most once per registration.
    auto delegate = delegate_.lock();
    if (!delegate) return;
    delegate_.reset();
    handOverToHome(delegate);
}

Observable<AppOpenAdService::Ad> AppOpenAdService::loadAppOpenAd() {
    // An already-failed observable: the subscriber gets refusalError at once and isLoadingAd_ is
    // left untouched.
    if (isLoadingAd_ || hasFreshAd()) return Observable<Ad>::error(refusalError());
    isLoadingAd_ = true;
    Console::log("Start preloading app open ad.");
    // A weak copy of the lifetime token, so a network callback arriving after the service is
    // destroyed returns before touching any member.
    std::weak_ptr<int> alive = alive_;
    return Observable<Ad>::create([this, alive](Emitter<Ad> emitter) {
        AdNetwork::shared().load(AdNetwork::Format::appOpen, AdUnitIds::appOpen(),
                                 [this, alive, emitter](std::optional<Ad> ad, std::optional<AppError> error) {
                                     if (alive.expired()) return;
                                     // Cleared on both outcomes before emitting, so a subscriber
                                     // reacting to the result can start a new load without being
                                     // refused.
                                     isLoadingAd_ = false;
                                     if (ad) {
                                         appOpenAd_ = *ad;
                                         loadTime_ = appClock().now();
                                         emitter.success(*ad);
                                         return;
                                     }
                                     // A failed load also drops any earlier ad and time, so
                                     // hasFreshAd is false afterwards.
                                     appOpenAd_.reset();
                                     loadTime_.reset();
                                     // When the network gives neither an ad nor an error, the
                                     // no-fill error is reported.
                                     const AppError failure = error.value_or(noFillError());
                                     Console::log("App open ad failed to preload with error: " +
                                                  failure.localizedDescription());
                                     emitter.onError(failure);
                                 });
        return Disposable();
    });
}

void AppOpenAdService::preloadAppOpenAd() {
    std::weak_ptr<int> alive = alive_;
    // The subscription goes into the service's own bag, so the preload is not tied to any caller's
    // lifetime.
    loadAppOpenAd()
        .subscribe(
            [alive](const Ad&) {
                if (!alive.expired()) Console::log("Preload App Open: successfully.");
            },
            [](const AppError& error) {
                Console::log("Preload App Open: Failed to preload ad: " + error.localizedDescription());
            })
        .disposed(disposeBag_);
}

void AppOpenAdService::presentAd() {
    // Set before presenting so a showAppOpenAdIfAvailable during the ad answers false; only the
    // dismiss and fail callbacks clear it. Both callers reach here with an ad held.
    isShowingAd_ = true;
    // The ad shows over the whole window; no screen is named.
    AdNetwork::shared().present(*appOpenAd_, this);
}

Observable<bool> AppOpenAdService::showAppOpenAdIfAvailable() {
    std::weak_ptr<int> alive = alive_;
    return Observable<bool>::create([this, alive](Emitter<bool> emitter) {
        // Checked when subscribed, not when the observable was made.
        if (alive.expired() || isShowingAd_) {
            emitter.success(false);
            return Disposable();
        }
        if (hasFreshAd()) {
            Console::log("App open ad will be displayed.");
            presentAd();
            emitter.success(true);
            return Disposable();
        }
        Console::log("App open ad is not ready yet.");
        // Without a fresh ad, the splash is replaced by Home now; an ad that loads later shows
        // over Home.
        presentHomeFromAdDelegate();
        // If a load is already running, this fails at once with the refusal and the error handler
        // emits false.
        loadAppOpenAd()
            .subscribe(
                [this, alive, emitter](const Ad&) {
                    if (alive.expired()) return;
                    Console::log("Ad preloaded successfully.");
                    presentAd();
                    emitter.success(true);
                },
                [emitter](const AppError& error) {
                    Console::log("Failed to preload ad: " + error.localizedDescription());
                    emitter.success(false);
                })
            .disposed(disposeBag_);
        return Disposable();
    });
}

void AppOpenAdService::adWillPresentFullScreenContent() { Console::log("App open ad will be presented."); }

void AppOpenAdService::adDidDismissFullScreenContent() {
    // Dropping the ad first lets the following preload pass the fresh-ad refusal check.
    appOpenAd_.reset();
    isShowingAd_ = false;
    Console::log("App open ad was dismissed.");
    presentHomeFromAdDelegate();
    preloadAppOpenAd();
}

void AppOpenAdService::adDidFailToPresentFullScreenContent(const AppError& error) {
    // The same clean-up as a dismissal: an ad that failed to present is not kept for reuse.
    appOpenAd_.reset();
    isShowingAd_ = false;
    Console::log("App open ad failed to present with error: " + error.localizedDescription());
    presentHomeFromAdDelegate();
    preloadAppOpenAd();
}

}  // namespace vireloom
