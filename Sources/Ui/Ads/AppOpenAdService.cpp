#include "AppOpenAdService.h"

#include "Platform/Clock.h"
#include "Platform/Console.h"
#include "Platform/SharedSchedulers.h"

namespace vireloom {

namespace {
AppOpenAdService* gReplacement = nullptr;
}  // namespace

AppOpenAdService& AppOpenAdService::shared() {
    static AppOpenAdService instance;
    return gReplacement ? *gReplacement : instance;
}

void AppOpenAdService::setSharedForTesting(AppOpenAdService* service) { gReplacement = service; }

AppError AppOpenAdService::refusalError() { return AppError{"OpenAdService", -1, "Ad is already loading or available"}; }

AppError AppOpenAdService::noFillError() { return AppError{"MobileAds", 1, "No ad network is available."}; }

bool AppOpenAdService::hasFreshAd() const {
    return appOpenAd_ && loadTime_ && appClock().now() - *loadTime_ < timeoutInterval;
}

Observable<AppOpenAdService::Ad> AppOpenAdService::loadAppOpenAd() {
    if (isLoadingAd_ || hasFreshAd()) return Observable<Ad>::error(refusalError());
    isLoadingAd_ = true;
    Console::log("Start preloading app open ad.");
    // The load's outcome arrives on a later main-queue turn, as the ads package's would; disposing
    // the subscription does not stop it.
    return Observable<Ad>::create([this](Emitter<Ad> emitter) {
        sharedSchedulers().main->schedule([this, emitter] {
            appOpenAd_.reset();
            loadTime_.reset();
            isLoadingAd_ = false;
            const AppError error = noFillError();
            Console::log("App open ad failed to preload with error: " + error.localizedDescription());
            emitter.onError(error);
        });
        return Disposable();
    });
}

Observable<bool> AppOpenAdService::showAppOpenAdIfAvailable() {
    return Observable<bool>::create([this](Emitter<bool> emitter) {
        if (isShowingAd_) {
            emitter.success(false);
            return Disposable();
        }
        if (hasFreshAd()) {
            // Never reached without an ad network; kept so the flag means what it says.
            Console::log("App open ad will be displayed.");
            isShowingAd_ = true;
            emitter.success(true);
            return Disposable();
        }
        Console::log("App open ad is not ready yet.");
        loadAppOpenAd()
            .subscribe(
                [this, emitter](const Ad&) {
                    Console::log("Ad preloaded successfully.");
                    isShowingAd_ = true;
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

}  // namespace vireloom
