#include "AppDelegate.h"

#include "Ads/AppOpenAdService.h"
#include "AppValues.h"
#include "AppDelegate/BlogsDeeplinkHandler.h"
#include "AppDelegate/RegisterScreens.h"
#include "Desktop/IdleTimer.h"
#include "Framework/NavigationController.h"
#include "Framework/ScreenFit.h"
#include "Framework/Window.h"
#include "Network/APIClient.h"
#include "Platform/AnalyticsClient.h"
#include "Platform/BrightnessProvider.h"
#include "Platform/Console.h"
#include "Platform/LaunchPause.h"
#include "Platform/MobileAds.h"
#include "Platform/TextBounds.h"
#include "Platform/TrackingAuthorization.h"
#include "Rx/Disposable.h"
#include "Rx/SharedSchedulers.h"
#include "Services/AnalyticService.h"
#include "Services/AudioFileService.h"
#include "Services/DeeplinkCoordinator.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/StoreOpening.h"
#include "Services/UserDefaultService.h"
#include "Managers/StoreNotice.h"
#include "Views/Root/RootViewController.h"
#include "Views/Splash/SplashViewController.h"

namespace vireloom {

AppDelegate::Services AppDelegate::Services::standard() {
    Services s;
    s.blockMainThread = [] { LaunchPause::block(); };
    s.configureClient = [] { AnalyticsClient::shared().configure(); };
    s.startMobileAds = [] { MobileAds::start(); };
    s.configureKeyboardAvoidance = [](const KeyboardAvoidanceSettings& settings) {
        KeyboardAvoidance::shared() = settings;
    };
    s.setScreenBrightness = [](float value) { brightnessProvider().setBrightness(value); };
    s.setIdleTimerDisabled = [](bool disabled) { IdleTimer::shared().setIdleTimerDisabled(disabled); };
    return s;
}

AppDelegate::AppDelegate(Services services) : services_(std::move(services)) { registerScreens(); }

AppDelegate::~AppDelegate() = default;

std::shared_ptr<NavigationController> AppDelegate::navigationController() const {
    if (!window) return nullptr;
    return std::dynamic_pointer_cast<NavigationController>(window->rootShared());
}

bool AppDelegate::launchApplication() {
    // Opening and checking the settings store takes seconds for a large library: it runs off the main
    // thread from now on, while the launch picture shows, and what reads the store waits for it.
    StoreOpening::shared().start();
    services_.blockMainThread();
    services_.configureClient();
    services_.startMobileAds();  // not waited for

    KeyboardAvoidanceSettings keyboard;
    keyboard.showsToolbar = false;
    keyboard.enabled = true;
    keyboard.resignsOnTouchOutside = true;
    keyboard.distanceFromField = 0;
    keyboard.showsToolbarPlaceholder = false;
    services_.configureKeyboardAvoidance(keyboard);

    window = std::make_unique<Window>();
    // Before any screen is laid out: they read the screen metrics it sets.
    ScreenFit* fit = fitsWindowToScreen ? new ScreenFit(window.get()) : nullptr;
    window->resize(Window::screenBounds().size());
    window->setWindowTitle(QString::fromStdString(AppValues::appDisplayName()));

    // The stored brightness, the first open, the library's load and the store notice: once the store is in.
    std::weak_ptr<bool> alive = alive_;
    StoreOpening::shared().whenOpen([this, alive] {
        if (alive.lock()) launchWithStore();
    });
    APIClient::removeLeftDownloads();
    AudioFileService::shared().removeLeftWrites();

    auto nav = std::make_shared<NavigationController>(std::make_shared<RootViewController>());
    nav->setNavigationBarHidden(true, false);
    nav->setTransitionAnimationsEnabled(true);

    window->setRootViewController(nav);
    if (fit) {
        window->makeKey();
        fit->show();
    } else {
        window->makeKeyAndVisible();
    }

    services_.setIdleTimerDisabled(true);
    return true;
}

void AppDelegate::launchWithStore() {
    // With nothing stored this is the brightness the screen had when the store was made. Both were read
    // by the opening, off the main thread: damage a first read meets is handled there.
    UserDefaultService& userDefault = UserDefaultService::shared();
    const auto reads = StoreOpening::shared().launchReads();
    services_.setScreenBrightness(reads.brightness);

    if (reads.firstOpen) {
        userDefault.setIsFirstOpen(false);
        AnalyticService::logEvent(AnalyticService::Event::mv_first_open);
    }

    // The library loads off the main thread while the launch picture shows, so that Home opens on it.
    ModelManagerImpl::shared();
    storeNotice_ = std::make_unique<StoreNotice>(*window);
    // The window's close is the app going to the background: written before the close decides.
    storeNotice_->beforeClosing = [this] { applicationDidEnterBackground(); };
}

void AppDelegate::handleBecomeActive() {
    TrackingAuthorization::requestTrackingAuthorization(
        [](bool authorized) { Console::log(authorized ? "enable tracking" : "disable tracking"); });
    Console::log("APP DID BECOME ACTIVE");
    // While the store opens, the configuration has not been decoded (no ad on return) nor fetched.
    if (!StoreOpening::shared().isOpen()) return;
    showAppOpenAdOnReturn();
    // A launch without network gets its configuration on a later activation.
    RemoteConfigManagerImpl::shared().retryFetchIfNeeded();
}

void AppDelegate::applicationDidEnterBackground() {
    // Once is enough: a close writes it, and the window then hides.
    StoreOpening::shared().whenOpen([] {
        auto& userDefault = UserDefaultService::shared();
        if (!userDefault.isEnterBackground()) userDefault.setIsEnterBackground(true);
    });
}

void AppDelegate::showAppOpenAdOnReturn() {
    if (!StoreOpening::shared().isOpen()) return;
    UserDefaultService& userDefault = UserDefaultService::shared();
    if (!userDefault.isEnterBackground() || !remoteConfigLoaded.load() || userDefault.isFirstLaunch()) return;
    userDefault.setIsEnterBackground(false);

    const auto windows = Window::windows();
    ViewController* root = windows.empty() ? nullptr : windows.front()->rootViewController();
    if (!root || dynamic_cast<SplashViewController*>(root)) return;

    // The result is not used and the subscription ends with this call; a show that has to load
    // first is carried on by the service.
    DisposeBag bag;
    AppOpenAdService::shared()
        .showAppOpenAdIfAvailable()
        .observeOn(sharedSchedulers().main)
        .subscribe([](const bool&) {})
        .disposed(bag);
}

bool AppDelegate::openURL(const std::string& url) { return deeplinkCoordinator().handleDeepLink(url); }

bool AppDelegate::openDeepLink(const std::string& link, const char* from) {
    const bool handled = openURL(link);
    Console::log(std::string("===> Deep link ") + from + ": " + boundedText(link, kLoggedTextLimit) +
                 (handled ? " (handled)" : " (not handled)"));
    return handled;
}

DeeplinkCoordinatorProtocol& AppDelegate::deeplinkCoordinator() {
    if (!deeplinkCoordinator_) {
        std::weak_ptr<ViewController> root = window ? window->rootShared() : nullptr;
        deeplinkCoordinator_ = std::make_unique<DeeplinkCoordinator>(
            std::vector<std::shared_ptr<DeeplinkHandlerProtocol>>{std::make_shared<BlogsDeeplinkHandler>(root)});
    }
    return *deeplinkCoordinator_;
}

}  // namespace vireloom
