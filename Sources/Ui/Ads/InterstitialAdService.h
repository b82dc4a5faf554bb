#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/AdNetwork.h"
#include "Rx/Disposable.h"
#include "Rx/Observable.h"

namespace vireloom {

class ViewController;

// The shared interstitial service: holds at most one loaded interstitial and shows it from a
// screen when the remote ads configuration allows it and its pause has passed since the stored
// last presentation. Everything runs on the main scheduler.
class InterstitialAdService : public FullScreenContentDelegate {
public:
    static InterstitialAdService& shared();
    // Tests: `service` answers in place of the shared one (nullptr restores it).
    static void setSharedForTesting(InterstitialAdService* service);
    // Tests: the shared service starts over with no ad held.
    static void resetSharedForTesting();
    ~InterstitialAdService() override;

    // When subscribed: shows an interstitial from `screen` when one is due and emits whether it
    // showed; completes without a value when none is due.
    virtual Observable<bool> showInterstitialIfDue(ViewController* screen);
    // When subscribed: emits whether an interstitial is held or could be loaded (the fallback unit
    // is tried once when the primary fails); completes without a value while interstitials are off.
    virtual Observable<bool> preloadInterstitial();
    // One load for `unit`: true when an ad is now held, false when the load failed.
    Observable<bool> loadInterstitial(const std::string& unit);
    // Presents the held ad from `screen` and records the presentation time at once.
    void presentInterstitial(ViewController* screen);

    // Home's first appearance: starts the pacing at now when no presentation was ever recorded,
    // so a fresh installation waits a full pause before its first interstitial.
    static void startPacingIfUnset();

    bool hasInterstitialAd() const { return interstitialAd_.has_value(); }
    // Now in whole seconds since 1970, rounded half away from zero.
    static std::int64_t nowSeconds();
    // The pacing rule: due only when enabled and strictly more than `pause` seconds have passed.
    static bool isDue(bool enabled, std::int64_t now, std::int64_t last, std::int64_t pause);

    void adWillPresentFullScreenContent() override;
    void adDidDismissFullScreenContent() override;
    void adDidFailToPresentFullScreenContent(const AppError& error) override;

protected:
    InterstitialAdService() = default;

private:
    void preloadAgain();

    std::optional<AdNetwork::Ad> interstitialAd_;
    DisposeBag disposeBag_;
    // Chains check this to act only while the service lives.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vireloom
