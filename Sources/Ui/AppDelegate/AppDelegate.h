#pragma once
#include <functional>
#include <memory>
#include <string>

#include "Platform/KeyboardAvoidance.h"

namespace vireloom {

class DeeplinkCoordinatorProtocol;
class NavigationController;
class StoreNotice;
class Window;

// The application delegate: launch builds the window and the navigation stack over the launch
// screen while the settings store opens off the main thread (StoreOpening), and applies what is
// stored once it is open; activation asks for tracking permission and may show an app-open ad on the
// return from the background; deep links go to the coordinator. Main thread only.
class AppDelegate {
public:
    // The platform services launch reaches, in the order it reaches them. Each defaults to the
    // app's stand-in; tests wrap them to see the order.
    struct Services {
        std::function<void()> blockMainThread;
        std::function<void()> configureClient;
        std::function<void()> startMobileAds;
        std::function<void(const KeyboardAvoidanceSettings&)> configureKeyboardAvoidance;
        std::function<void(float)> setScreenBrightness;
        std::function<void(bool)> setIdleTimerDisabled;

        static Services standard();
    };

    explicit AppDelegate(Services services = Services::standard());
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    std::unique_ptr<Window> window;
    // Whether launch fits the window to its screen (the app: Framework/ScreenFit) or leaves it at the
    // screen metrics as they are (tests set those).
    bool fitsWindowToScreen = false;
    std::shared_ptr<NavigationController> navigationController() const;

    // The platform's entry points.
    bool didFinishLaunching() { return launchApplication(); }
    void applicationDidBecomeActive() { handleBecomeActive(); }
    void applicationDidEnterBackground();
    // A link as the app received it (never normalised): whether a handler took it.
    bool openURL(const std::string& url);
    // openURL for a link from outside (`from`: where it came from), reported in one console line
    // that carries at most the link's first 2 KB.
    bool openDeepLink(const std::string& link, const char* from);

    bool launchApplication();
    void handleBecomeActive();
    void showAppOpenAdOnReturn();

    // Made on first use, over the window's root screen at that moment.
    DeeplinkCoordinatorProtocol& deeplinkCoordinator();

private:
    // The launch's steps that read or write the settings store, once it is open.
    void launchWithStore();

    Services services_;
    std::unique_ptr<DeeplinkCoordinatorProtocol> deeplinkCoordinator_;
    std::unique_ptr<StoreNotice> storeNotice_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vireloom
