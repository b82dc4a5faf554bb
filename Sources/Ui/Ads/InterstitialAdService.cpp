#include "InterstitialAdService.h"

namespace vireloom {

namespace {
InterstitialAdService* gReplacement = nullptr;
}  // namespace

InterstitialAdService& InterstitialAdService::shared() {
    static InterstitialAdService instance;
    return gReplacement ? *gReplacement : instance;
}

void InterstitialAdService::setSharedForTesting(InterstitialAdService* service) { gReplacement = service; }

Observable<bool> InterstitialAdService::showInterstitialIfDue(ViewController* screen) {
    (void)screen;
    return Observable<bool>::empty();
}

Observable<bool> InterstitialAdService::preloadInterstitial() { return Observable<bool>::empty(); }

}  // namespace vireloom
