#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppError.h"

namespace vireloom {

// What a full-screen ad reports to whoever loaded it.
// The ad network holds it weakly: a delegate that is gone is simply not called.
class FullScreenContentDelegate {
public:
    FullScreenContentDelegate() = default;
    FullScreenContentDelegate(const FullScreenContentDelegate&) {}
    FullScreenContentDelegate& operator=(const FullScreenContentDelegate&) { return *this; }
    virtual ~FullScreenContentDelegate() = default;
    virtual void adWillPresentFullScreenContent() = 0;
    virtual void adDidDismissFullScreenContent() = 0;
    virtual void adDidFailToPresentFullScreenContent(const AppError& error) = 0;

    // Expires when this delegate is destroyed.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

private:
    std::shared_ptr<const void> lifetime_ = std::make_shared<char>(0);
};

// Stand-in for the mobile-ads package's load and present calls. There is no ad network on this
// machine: a load answers "no fill" on a later main-queue turn unless a test has scripted its
// outcome, and a presented ad stays "on screen" until dismissDisplayedAd() closes it.
class AdNetwork {
public:
    enum class Format { interstitial, appOpen };

    // A loaded ad.
    struct Ad {
        Format format = Format::interstitial;
        std::string unitId;
        int serial = 0;  // distinguishes two loads of the same unit
    };

    // One scripted load outcome: an error, or (none) an ad; answered `delay` seconds later.
    struct LoadOutcome {
        std::optional<AppError> error;
        double delay = 0;
    };

    using LoadCompletion = std::function<void(std::optional<Ad> ad, std::optional<AppError> error)>;

    static AdNetwork& shared();
    // Tests: forget every script, request and displayed ad.
    static void resetForTesting();

    // Loads one ad for `unitId`; `completion` runs on the main scheduler, never inside this call.
    void load(Format format, const std::string& unitId, LoadCompletion completion);
    // Shows `ad` full screen; `delegate` hears will-present now, or did-fail-to-present when a
    // failure was scripted. The ad is then on screen until dismissDisplayedAd(). The delegate is
    // held weakly: once it is destroyed it is never called again.
    void present(const Ad& ad, FullScreenContentDelegate* delegate);

    // Scripting (tests): the next loads of `format` answer these outcomes in order.
    void scriptLoad(Format format, LoadOutcome outcome);
    // The next presentation fails with `error`.
    void scriptPresentFailure(AppError error);
    // The user closes the ad on screen: its delegate hears did-dismiss.
    void dismissDisplayedAd();

    const std::vector<std::string>& loadRequests(Format format) const;
    const std::vector<Ad>& presentedAds() const { return presented_; }
    std::optional<Ad> displayedAd() const { return displayed_; }

    // What an unscripted load reports.
    static AppError noFillError();

private:
    std::deque<LoadOutcome>& scripts(Format format);

    std::deque<LoadOutcome> interstitialScripts_;
    std::deque<LoadOutcome> appOpenScripts_;
    std::vector<std::string> interstitialRequests_;
    std::vector<std::string> appOpenRequests_;
    std::optional<AppError> presentFailure_;
    std::vector<Ad> presented_;
    std::optional<Ad> displayed_;
    FullScreenContentDelegate* displayedDelegate_ = nullptr;  // valid while its lifetime has not expired
    std::weak_ptr<const void> displayedDelegateLifetime_;
    int nextSerial_ = 1;
};

}  // namespace vireloom
