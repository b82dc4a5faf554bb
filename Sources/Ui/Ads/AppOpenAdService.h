#pragma once
#include <optional>
#include <string>

#include "Platform/AppError.h"
#include "Platform/Disposable.h"
#include "Platform/Observable.h"

namespace vireloom {

// The shared app-open ad service. There is no ad network here: every load fails, so no ad is ever
// held and a show always answers false. The refusal and the flags keep the service's contract.
class AppOpenAdService {
public:
    // A loaded app-open ad.
    struct Ad {
        std::string unitId;
    };

    static AppOpenAdService& shared();
    // Tests: `service` answers in place of the shared one (nullptr restores it).
    static void setSharedForTesting(AppOpenAdService* service);
    virtual ~AppOpenAdService() = default;

    // Fails at once with the refusal while a load runs or a fresh ad is held; otherwise marks a load
    // as running (now, not when subscribed) and loads when subscribed.
    virtual Observable<Ad> loadAppOpenAd();
    // When subscribed: false while an ad shows; true after presenting a fresh held ad; otherwise a
    // load that the service owns, then true when it presents or false when it fails.
    virtual Observable<bool> showAppOpenAdIfAvailable();

    bool isLoadingAd() const { return isLoadingAd_; }
    bool isShowingAd() const { return isShowingAd_; }

    // The refusal: domain "OpenAdService", code -1.
    static AppError refusalError();
    // What a load reports without an ad network.
    static AppError noFillError();

    static constexpr double timeoutInterval = 14400.0;

protected:
    AppOpenAdService() = default;

private:
    bool hasFreshAd() const;

    std::optional<Ad> appOpenAd_;
    std::optional<double> loadTime_;
    bool isLoadingAd_ = false;
    bool isShowingAd_ = false;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
