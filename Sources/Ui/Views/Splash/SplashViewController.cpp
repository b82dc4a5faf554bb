/*
 * Runs the consent splash. viewDidLoad starts a one-second countdown from 5 and then asks
 * ConsentManager for consent. Home takes over only when both have finished: the consent callback
 * sets consentGathered_, and decrementCounter sees the count reach 0. Whichever of the two
 * finishes second calls handOverOnce, which acts only once. The ads package starts at most once
 * through scheduleMobileAdsStart: at once when earlier consent already allows ads, or after this
 * run's consent.
 */
#include "SplashViewController.h"

#include <QLabel>
#include <QWidget>

#include "Ads/AppOpenAdService.h"
#include "Ads/ConsentManager.h"
#include "Ads/HomeHandOver.h"
#include "Components/Others/ImageView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Platform/Console.h"
#include "Platform/MobileAds.h"
#include "Rx/RepeatingTimer.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {
QString countdownText(int seconds) { return "App is done loading in: " + QString::number(seconds); }
}  // namespace

// Disposing the timer stops its ticks once the screen is destroyed.
SplashViewController::~SplashViewController() { countdownTimer_.dispose(); }

QLabel* SplashViewController::splashScreenLabel() const { return splashScreenLabel_; }

QWidget* SplashViewController::loadView() {
    auto* root = new QWidget;
    fillBackground(root, colorCream());

    logoImageView_ = new ImageView(root);
    logoImageView_->setContentMode(ImageView::ContentMode::aspectFill);
    logoImageView_->setImageNamed("LaunchImage");
    Anchors(logoImageView_).edges(root);

    splashScreenLabel_ = new QLabel(root);
    splashScreenLabel_->setTextFormat(Qt::PlainText);
    splashScreenLabel_->setAlignment(Qt::AlignCenter);
    splashScreenLabel_->setFont(appFont(18, FontStyle::Regular));
    setTextColor(splashScreenLabel_, colorNearBlack());
    Anchors(splashScreenLabel_).horizontalEdges(root, 16);
    Anchors(splashScreenLabel_).bottom(bottomOf(root), -scaled(80));
    return root;
}

void SplashViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Registers this screen as the app-open service's delegate; handOverOnce clears that again.
    AppOpenAdService::shared().setAppOpenAdServiceDelegate(shared_from_this());
    startSplashTimer();
    QPointer<SplashViewController> self(this);
    ConsentManager::shared().gatherConsent(this, [self](std::optional<AppError> error) {
        if (self) self->handleConsentGathered(error);
    });
    // Consent given in an earlier run: no need to wait for this run's answer.
    if (ConsentManager::shared().canRequestAds()) scheduleMobileAdsStart();
}

void SplashViewController::startSplashTimer() {
    splashScreenLabel_->setText(countdownText(secondsRemaining_));
    // Stops any earlier timer first, so a second call cannot leave two timers ticking.
    stopTimer();
    counting_ = true;
    scheduleTick();
}

void SplashViewController::scheduleTick() {
    QPointer<SplashViewController> self(this);
    countdownTimer_ = RepeatingTimer::scheduleOnMain(1.0, [self] {
        // counting_ drops a tick that is still queued after stopTimer has run.
        if (self && self->counting_) self->decrementCounter();
    });
}

void SplashViewController::stopTimer() {
    counting_ = false;
    countdownTimer_.dispose();
}

void SplashViewController::decrementCounter() {
    secondsRemaining_ -= 1;
    // Values below zero, as from extra direct calls, also end the count; handOverOnce makes a
    // repeated end harmless.
    if (secondsRemaining_ <= 0) {
        splashScreenLabel_->setText("Done.");
        stopTimer();
        // Consent answered during the countdown: the countdown's end hands over.
        if (consentGathered_) handOverOnce();
    } else {
        splashScreenLabel_->setText(countdownText(secondsRemaining_));
    }
}

void SplashViewController::handleConsentGathered(const std::optional<AppError>& error) {
    if (error) Console::log("Error: " + error->localizedDescription());
    if (ConsentManager::shared().canRequestAds()) scheduleMobileAdsStart();
    consentGathered_ = true;
    // If 1 or more seconds remain, the countdown's end will hand over instead. For example,
    // consent with 3 seconds left waits for the countdown, while consent after "Done." hands over
    // at once.
    if (secondsRemaining_ >= 1) return;
    handOverOnce();
}

void SplashViewController::handOverOnce() {
    if (handedOver_) return;
    handedOver_ = true;
    AppOpenAdService& service = AppOpenAdService::shared();
    // Clears the delegate only while it is still this screen, so a delegate set by another screen
    // is kept.
    if (service.appOpenAdServiceDelegate().get() == this) service.setAppOpenAdServiceDelegate(nullptr);
    handOverToHome(shared_from_this());
}

void SplashViewController::scheduleMobileAdsStart() {
    QPointer<SplashViewController> self(this);
    sharedSchedulers().main->schedule([self] {
        if (self) self->startMobileAdsOnce();
    });
}

void SplashViewController::startMobileAdsOnce() {
    if (isMobileAdsStartCalled_) return;
    isMobileAdsStartCalled_ = true;
    MobileAds::start();
    // The preload runs in a later main-queue task, after the start call has returned.
    sharedSchedulers().main->schedule([] { AppOpenAdService::shared().preloadAppOpenAd(); });
}

}  // namespace vireloom
