#pragma once
#include <memory>
#include <optional>
#include <string>

#include "Platform/AdNetwork.h"
#include "Platform/AppError.h"
#include "Rx/Disposable.h"
#include "Rx/Observable.h"

namespace vireloom {

class ViewController;

// The shared app-open ad service: keeps at most one app-open ad no older than four hours and
// shows it when the app comes back from the background; after every shown or failed ad it loads
// the next one. No remote switch governs it. Everything runs on the main scheduler.
class AppOpenAdService : public FullScreenContentDelegate {
public:
    using Ad = AdNetwork::Ad;

    static AppOpenAdService& shared();
    // Tests: `service` answers in place of the shared one (nullptr restores it).
    static void setSharedForTesting(AppOpenAdService* service);
    // Tests: the shared service starts over, empty.
    static void resetSharedForTesting();
    ~AppOpenAdService() override;

    // The screen (the splash) that Home replaces when the flow ends; held weakly.
    void setAppOpenAdServiceDelegate(const std::shared_ptr<ViewController>& screen);
    std::shared_ptr<ViewController> appOpenAdServiceDelegate() const { return delegate_.lock(); }

    // Hands the registered delegate over to Home (and forgets it); nothing without one.
    void presentHomeFromAdDelegate();
    // Fails at once with the refusal while a load runs or a fresh ad is held; otherwise marks a load
    // as running (now, not when subscribed) and loads when subscribed. Disposing does not stop it.
    virtual Observable<Ad> loadAppOpenAd();
    // When subscribed: false while an ad shows; true after presenting a fresh held ad; otherwise a
    // load that the service owns, then true when it presents or false when it fails.
    virtual Observable<bool> showAppOpenAdIfAvailable();
    // A load whose outcome is only logged.
    void preloadAppOpenAd();

    bool isLoadingAd() const { return isLoadingAd_; }
    bool isShowingAd() const { return isShowingAd_; }
    bool hasAppOpenAd() const { return appOpenAd_.has_value(); }
    std::optional<double> loadTime() const { return loadTime_; }

    void adWillPresentFullScreenContent() override;
    void adDidDismissFullScreenContent() override;
    void adDidFailToPresentFullScreenContent(const AppError& error) override;

    // The refusal: domain "OpenAdService", code -1.
    static AppError refusalError();
    // What a load reports without an ad network.
    static AppError noFillError() { return AdNetwork::noFillError(); }

    static constexpr double timeoutInterval = 14400.0;

protected:
    AppOpenAdService() = default;

private:
    bool hasFreshAd() const;
    void presentAd();

    std::optional<Ad> appOpenAd_;
    std::weak_ptr<ViewController> delegate_;
    bool isLoadingAd_ = false;
    bool isShowingAd_ = false;
    std::optional<double> loadTime_;
    DisposeBag disposeBag_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vireloom
