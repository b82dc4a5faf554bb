/*
 * Simulates loading and showing full-screen ads for tests. A load records its unit id, takes the
 * next scripted outcome for its format (or a no-fill error when none is queued), and answers later
 * on the main scheduler. Presenting either uses up a one-shot scripted failure or puts the ad on
 * screen with its delegate. Dismissing notifies that delegate only while its lifetime token still
 * lives.
 */
#include "AdNetwork.h"

#include <memory>

#include "Platform/SharedInstance.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {
SharedInstance<AdNetwork>& instance() {
    static auto& network = *new SharedInstance<AdNetwork>();
    return network;
}
}  // namespace

AdNetwork& AdNetwork::shared() { return *instance(); }

void AdNetwork::resetForTesting() { instance().take(); }

AppError AdNetwork::noFillError() { return AppError{"MobileAds", 1, "No ad network is available."}; }

std::deque<AdNetwork::LoadOutcome>& AdNetwork::scripts(Format format) {
    return format == Format::interstitial ? interstitialScripts_ : appOpenScripts_;
}

const std::vector<std::string>& AdNetwork::loadRequests(Format format) const {
    return format == Format::interstitial ? interstitialRequests_ : appOpenRequests_;
}

void AdNetwork::load(Format format, const std::string& unitId, LoadCompletion completion) {
    (format == Format::interstitial ? interstitialRequests_ : appOpenRequests_).push_back(unitId);
    // With no script queued, a load fails with no fill and no delay.
    LoadOutcome outcome{noFillError(), 0};
    if (auto& queue = scripts(format); !queue.empty()) {
        outcome = queue.front();
        queue.pop_front();
    }
    std::optional<Ad> ad;
    // Serials advance only on successful loads, so two ads load as 1 and 2 even with failures
    // between them.
    if (!outcome.error) ad = Ad{format, unitId, nextSerial_++};
    auto answer = [completion = std::move(completion), ad, error = outcome.error] { completion(ad, error); };
    // Never answered inside load: a positive delay waits that many seconds, otherwise the next
    // main turn.
    if (outcome.delay > 0) sharedSchedulers().main->scheduleAfter(outcome.delay, std::move(answer));
    else sharedSchedulers().main->schedule(std::move(answer));
}

void AdNetwork::present(const Ad& ad, FullScreenContentDelegate* delegate) {
    if (presentFailure_) {
        // Copied and cleared before the delegate hears it, so a scripted failure hits one
        // presentation only.
        const AppError error = *presentFailure_;
        presentFailure_.reset();
        if (delegate) delegate->adDidFailToPresentFullScreenContent(error);
        return;
    }
    presented_.push_back(ad);
    displayed_ = ad;
    displayedDelegate_ = delegate;
    // A null delegate keeps an empty weak pointer, which never locks.
    displayedDelegateLifetime_ = delegate ? delegate->lifetime() : std::weak_ptr<const void>();
    if (delegate) delegate->adWillPresentFullScreenContent();
}

void AdNetwork::scriptLoad(Format format, LoadOutcome outcome) { scripts(format).push_back(std::move(outcome)); }

void AdNetwork::scriptPresentFailure(AppError error) { presentFailure_ = std::move(error); }

void AdNetwork::dismissDisplayedAd() {
    if (!displayed_) return;
    displayed_.reset();
    FullScreenContentDelegate* delegate = displayedDelegate_;
    // Locked before clearing, so a destroyed delegate is skipped; state is cleared first, so a
    // present made from the callback is not wiped.
    auto alive = displayedDelegateLifetime_.lock();
    displayedDelegate_ = nullptr;
    displayedDelegateLifetime_.reset();
    if (delegate && alive) delegate->adDidDismissFullScreenContent();
}

}  // namespace vireloom
