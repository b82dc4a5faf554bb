/*
 * Runs the launch screen and chooses the first real screen. setupViews places the launch picture
 * and a "From" label above a logo near the bottom. setupRx waits for the settings store to open;
 * then listenForConfig creates the view models and feeds the remote config stream, on the main
 * scheduler, into routeAfterLaunch. Once the view model accepts a value, routeAfterLaunch starts
 * the ad preloads, warms images unless this is the first launch, and after 1.5 s pushes onboarding
 * or Home. Each deferred callback holds the screen weakly, so a destroyed screen ends the chain.
 */
#include "RootViewController.h"

#include <QLabel>

#include "Ads/AppOpenAdService.h"
#include "Ads/InterstitialAdService.h"
#include "Components/Others/ImageView.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Framework/Anchors.h"
#include "Framework/NavigationController.h"
#include "Platform/Console.h"
#include "Rx/SharedSchedulers.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/StoreOpening.h"
#include "Services/UserDefaultService.h"
#include "Managers/StoreNotice.h"
#include "ViewModels/OnboardingViewModel.h"
#include "ViewModels/RootViewModel.h"
#include "Views/Home/BookShelfView.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Onboarding/OnboardingV1ViewController.h"
#include "Views/Onboarding/OnboardingV2ViewController.h"

namespace vireloom {

RootViewController::RootViewController() = default;

ImageView* RootViewController::bgImageView() {
    // The widget is made without a parent, and setupViews reparents it. Because the field is a
    // QPointer, a deleted widget reads as null here and a new one is made.
    if (!bgImageView_) bgImageView_ = new ImageView;
    return bgImageView_;
}

QLabel* RootViewController::fromLabel() {
    if (!fromLabel_) fromLabel_ = new QLabel;
    return fromLabel_;
}

ImageView* RootViewController::morvaneImage() {
    if (!morvaneImage_) morvaneImage_ = new ImageView;
    return morvaneImage_;
}

void RootViewController::setupViews() {
    // The base set-up runs first, so view() is ready before children are added.
    BaseViewController::setupViews();
    QWidget* root = view();

    bgImageView()->setImageNamed("LaunchImage");
    bgImageView()->setContentMode(ImageView::ContentMode::aspectFill);

    fromLabel()->setText("From");
    fromLabel()->setTextFormat(Qt::PlainText);
    // The text colour goes through the palette's WindowText role, which QLabel uses for its text.
    QPalette p = fromLabel()->palette();
    p.setColor(QPalette::WindowText, colorNearBlack());
    fromLabel()->setPalette(p);
    QFont font = fromLabel()->font();
    font.setPixelSize(14);  // a fixed size, not scaled by the screen width
    fromLabel()->setFont(font);

    morvaneImage()->setImageNamed("icon_morvane");
    morvaneImage()->setContentMode(ImageView::ContentMode::aspectFit);

    // The three getters make parentless widgets. In Qt a widget given a parent with setParent is
    // hidden, so each needs show() to appear.
    for (QWidget* v : {static_cast<QWidget*>(bgImageView()), static_cast<QWidget*>(fromLabel()),
                       static_cast<QWidget*>(morvaneImage())}) {
        v->setParent(root);
        v->show();
    }

    Anchors(bgImageView()).edges(root);
    // The desktop window has no bottom safe area: the layout margin is the view's edge.
    Anchors(morvaneImage()).centerX(centerXOf(root));
    // The logo's bottom sits scaled(10) above the view's bottom. The label's bottom meets the
    // logo's top, so "From" sits directly above the logo.
    Anchors(morvaneImage()).bottom(bottomOf(root), -scaled(10));
    Anchors(fromLabel()).centerX(centerXOf(root));
    Anchors(fromLabel()).bottom(topOf(morvaneImage()));
}

void RootViewController::setupRx() {
    BaseViewController::setupRx();
    // The routing reads the settings store: it listens once the store is open.
    std::weak_ptr<ViewController> weak = weak_from_this();
    StoreOpening::shared().whenOpen([weak] {
        // The cast is needed because listenForConfig belongs to RootViewController, while
        // weak_from_this yields a ViewController pointer taken from this same object.
        if (auto self = std::static_pointer_cast<RootViewController>(weak.lock())) self->listenForConfig();
    });
}

void RootViewController::listenForConfig() {
    viewModel = std::make_shared<RootViewModel>();
    obViewModel = OnboardingViewModel::shared();
    std::weak_ptr<ViewController> weak = weak_from_this();
    RemoteConfigManagerImpl::shared()
        .didGetConfigObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([weak](const bool& received) {
            if (auto self = std::static_pointer_cast<RootViewController>(weak.lock())) self->routeAfterLaunch(received);
        })
        .disposed(disposeBag_);
}

void RootViewController::routeAfterLaunch(bool value) {
    // Here the method stops on a value the view model rejects, or when the view models do not
    // exist yet. Only an accepted value goes on to preload ads and route.
    if (!viewModel || !viewModel->takeConfigReceived(value)) return;
    preloadLaunchAds();
    // The value when the configuration arrives counts, not the one when the delay has passed.
    const bool firstLaunch = UserDefaultService::shared().isFirstLaunch();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // While the launch picture shows, each in a pass of its own: what Home's push and the books' coming
    // onto its shelf would otherwise load.
    if (!firstLaunch) {
        // These tasks sit in disposeBag_ and are dropped if the screen goes away first. The image
        // returned by AppImage::named is discarded.
        sharedSchedulers().main->schedule([] { BookShelfView::prepareLoadingSign(); }).disposed(disposeBag_);
        for (const QString& name : HomeViewController::pictureNames())
            sharedSchedulers().main->schedule([name] { AppImage::named(name); }).disposed(disposeBag_);
    }
    sharedSchedulers()
        .main->scheduleAfter(1.5,
                             [weak, firstLaunch] {
                                 // The screen is locked again after the delay; if it is gone, no
                                 // screen is pushed.
                                 auto self = std::static_pointer_cast<RootViewController>(weak.lock());
                                 if (!self) return;
                                 if (firstLaunch) self->routeToOnboarding();
                                 else self->pushHomeScreen();
                             })
        .disposed(disposeBag_);
}

void RootViewController::preloadLaunchAds() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    InterstitialAdService::shared()
        .preloadInterstitial()
        .observeOn(sharedSchedulers().main)
        .subscribe([weak](const bool& loaded) {
            // Only the outcome is logged, and only while the screen lives; a failed interstitial
            // load does not change routing.
            if (weak.lock()) Console::log(std::string("Preload Interstitial: ") + (loaded ? "true" : "false"));
        })
        .disposed(disposeBag_);
    // This chain has no observeOn, unlike the interstitial one, so its callbacks run on whatever
    // scheduler loadAppOpenAd delivers on.
    AppOpenAdService::shared()
        .loadAppOpenAd()
        .subscribe(
            [weak](const AppOpenAdService::Ad&) {
                if (weak.lock()) Console::log("Preload App Open: successfully.");
            },
            [](const AppError& error) {
                // The error handler captures nothing, so it logs even after the screen is gone.
                Console::log("Preload App Open: Failed to preload ad: " + error.localizedDescription());
            })
        .disposed(disposeBag_);
}

void RootViewController::routeToOnboarding() {
    auto* nav = navigationController();
    // Without a navigation controller nothing is pushed and the launch screen stays.
    if (!nav) return;
    std::shared_ptr<BaseViewController> screen;
    // The remote onboarding setting chooses between the two onboarding designs; anything other
    // than the first design gets V2.
    if (RootViewModel::isFirstOnboardingDesign(RemoteConfigManagerImpl::shared().onboardingConfigValue()))
        screen = std::make_shared<OnboardingV1ViewController>();
    else
        screen = std::make_shared<OnboardingV2ViewController>();
    nav->pushViewController(screen, true);
    // The opening notice is attached to the screen just pushed, not to the launch screen
    // underneath.
    StoreNotice::showOpeningNotice(*screen);
}

void RootViewController::pushHomeScreen() {
    auto* nav = navigationController();
    if (!nav) return;
    auto home = std::make_shared<HomeViewController>();
    nav->pushViewController(home, true);
    StoreNotice::showOpeningNotice(*home);
}

}  // namespace vireloom
