#pragma once
#include "Platform/Observable.h"

namespace vireloom {

class ViewController;

// The shared interstitial service. Until ads are built, no interstitial is ever due.
class InterstitialAdService {
public:
    static InterstitialAdService& shared();
    // Tests: `service` answers in place of the shared one (nullptr restores it).
    static void setSharedForTesting(InterstitialAdService* service);
    virtual ~InterstitialAdService() = default;

    // When subscribed: shows an interstitial from `screen` when one is due and emits whether it
    // showed; completes without a value when none is due.
    virtual Observable<bool> showInterstitialIfDue(ViewController* screen);
    // When subscribed: emits whether an interstitial is held or could be loaded; completes without
    // a value while interstitials are switched off. There is no ad network yet: always switched off.
    virtual Observable<bool> preloadInterstitial();

protected:
    InterstitialAdService() = default;
};

}  // namespace vireloom
