#pragma once
#include "Ads/InterstitialAdService.h"
#include "Support/Core/StoreFixtures.h"

namespace vireloom::test {

// Counts the interstitial requests of screens; none is ever due.
class CountingInterstitials : public InterstitialAdService {
public:
    int requests = 0;
    Observable<bool> showInterstitialIfDue(ViewController*) override {
        ++requests;
        return Observable<bool>::just(false);
    }
};

}  // namespace vireloom::test
