#pragma once
#include <QPointer>
#include <optional>

#include "Ads/AppOpenAdServiceDelegate.h"
#include "Framework/ViewController.h"
#include "Platform/AppError.h"
#include "Rx/Disposable.h"

class QLabel;

namespace vireloom {

class ImageView;

// The consent splash: counts down five seconds while it gathers advertising consent, starts the
// ads package once when ads may be requested, and hands over to Home when consent has finished
// after the countdown (or when the app-open service hands over). Nothing opens it on the launch
// road; no app-open ad is shown on return while it is the window's root screen.
class SplashViewController : public ViewController, public AppOpenAdServiceDelegate {
    Q_OBJECT
public:
    SplashViewController() = default;
    ~SplashViewController() override;

    int secondsRemaining() const { return secondsRemaining_; }
    bool isMobileAdsStartCalled() const { return isMobileAdsStartCalled_; }
    bool isCountingDown() const { return counting_; }
    QLabel* splashScreenLabel() const;

    // The timer's step: one second less; "Done." and the timer stopped at 0.
    void decrementCounter();
    // Hands the one start of the ads package to the main queue.
    void scheduleMobileAdsStart();
    // Shows the first count and starts the one-second timer.
    void startSplashTimer();
    // Consent has finished (with or without an error).
    void handleConsentGathered(const std::optional<AppError>& error);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    // Home takes over once both the countdown and consent are done, whichever ends last.
    void handOverOnce();
    void startMobileAdsOnce();
    void scheduleTick();
    void stopTimer();

    int secondsRemaining_ = 5;
    Disposable countdownTimer_;
    bool counting_ = false;
    bool isMobileAdsStartCalled_ = false;
    bool consentGathered_ = false;
    bool handedOver_ = false;
    QPointer<QLabel> splashScreenLabel_;
    QPointer<ImageView> logoImageView_;
};

}  // namespace vireloom
