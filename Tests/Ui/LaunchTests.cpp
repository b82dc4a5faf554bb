/*
 * Drives the whole application launch through AppDelegate in a TestEnvironment with virtual time,
 * checking the navigation stack, the captured console lines, file reads, store writes and ad
 * requests at chosen moments. The Launch fixture writes a remote-config JSON file, installs a
 * file-backed RemoteConfigService as the shared one, can mark the user as returning, and touches
 * RemoteConfigManagerImpl before any delegate exists. A typical test launches, waits until the
 * config value has been delivered, then advances virtual seconds across the 1.5 s routing delay
 * and the push's slide before asserting. Some tests use a DevBackend HTTP server with scripted or
 * hanging replies in place of the file source.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "AppDelegate/AppDelegate.h"
#include "DevBackend.h"
#include "AppDelegate/BlogsDeeplinkHandler.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/MainButton.h"
#include "Desktop/DesktopOpener.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Platform/AnalyticsClient.h"
#include "Platform/BrightnessProvider.h"
#include "Platform/LaunchPause.h"
#include "Io/HttpClient.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Platform/RemoteConfigHttpSource.h"
#include "Services/DeeplinkCoordinator.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Rx/SharedSchedulers.h"
#include "Support/Core/FileBytes.h"
#include "Support/Core/HeldQueue.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/FileOpenWatch.h"
#include "Support/Ui/Gallery.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Onboarding/OnboardingV1ViewController.h"
#include "Views/Onboarding/OnboardingV2ViewController.h"
#include "Views/Root/RootViewController.h"
#include "Views/Splash/SplashViewController.h"

using namespace vireloom;
using Journal = std::vector<std::string>;

namespace {

// A launch over a configuration file of the test's own, with virtual time.
struct Launch {
    // Holds the temporary home and the virtual clock. Members are destroyed in reverse order, so
    // it outlives the delegate and the console capture.
    test::TestEnvironment env;
    test::ConsoleCapture console;
    // Empty until launch(); the tests read it directly for its window.
    std::unique_ptr<AppDelegate> delegate;

    // writeConfig false: no configuration file, so the first fetch fails.
    explicit Launch(std::optional<std::string> onboarding = "onboarding_v1", bool firstLaunch = true,
                    bool writeConfig = true) {
        // With onboarding absent the document stays an empty object, so the key is missing rather
        // than empty.
        nlohmann::json doc = nlohmann::json::object();
        if (onboarding) doc["onboarding_configs"] = *onboarding;
        // With writeConfig false no file exists, so the file source's first read fails.
        if (writeConfig) std::ofstream(env.home / "remote.json") << doc.dump();
        // The shared service is replaced before the manager is first asked for below, so the
        // manager is reached only after this test's source is in place.
        RemoteConfigService::setShared(
            std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(env.home / "remote.json")));
        if (!firstLaunch) UserDefaultService::shared().setIsFirstLaunch(false);
        RemoteConfigManagerImpl::shared();
    }
    ~Launch() {
        // The delegate is destroyed in the destructor body, before any member, while the
        // environment and console it may use still exist.
        delegate.reset();
    }

    // A second call builds the new delegate first; the assignment then destroys the previous one.
    AppDelegate& launch(AppDelegate::Services services = AppDelegate::Services::standard()) {
        delegate = std::make_unique<AppDelegate>(std::move(services));
        delegate->launchApplication();
        return *delegate;
    }
    NavigationController& nav() { return *delegate->navigationController(); }
    RemoteConfigManagerImpl& config() { return RemoteConfigManagerImpl::shared(); }
    void waitForConfig() {
        // On timeout the captured console is printed with the failure to show how far the launch
        // got.
        ASSERT_TRUE(env.runUntil([&] { return config().didGetConfigValue(); })) << console.text();
    }
    // Counts whole-line matches only; countStarting below is used where a line ends in a variable
    // message.
    int count(const std::string& line) const {
        auto lines = console.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    int countStarting(const std::string& prefix) const {
        auto lines = console.lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](auto& l) { return l.starts_with(prefix); }));
    }
};

template <class T>
bool topIs(NavigationController& nav) {
    // Compares the dynamic type of the top controller, so a subclass of T also counts.
    return dynamic_cast<T*>(nav.topViewController()) != nullptr;
}

}  // namespace

// Timeline: the config arrives at some moment t. At t+1.45 s the stack still holds only the root;
// at t+1.55 s onboarding has been pushed. Later passes must not push or preload again.
TEST(Launch, ShowsTheLaunchPictureUntilTheConfigArrivesThenRoutesOnce1_5SecondsLater) {
    Launch f("onboarding_v1");
    f.launch();
    EXPECT_EQ(f.delegate->window->windowTitle(), "Vireloom");
    ASSERT_EQ(f.nav().viewControllers().size(), 1u);
    auto* root = dynamic_cast<RootViewController*>(f.nav().topViewController());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->view()->isVisible());
    EXPECT_EQ(root->fromLabel()->text(), "From");
    EXPECT_EQ(root->fromLabel()->font().pixelSize(), 14);
    // Right after launch the config is still pending, so the root with its launch picture is what
    // shows.
    EXPECT_FALSE(f.config().didGetConfigValue());
    test::saveGalleryShot(f.delegate->window.get(), "Launch-screen", colorCream());

    f.waitForConfig();
    f.env.advance(1.45);
    EXPECT_EQ(f.nav().viewControllers().size(), 1u) << "pushed before 1.5 s";
    // The ad preload was attempted once, and it failed, before the push.
    EXPECT_EQ(f.countStarting("Preload App Open: Failed to preload ad: "), 1);
    f.env.advance(0.1);
    ASSERT_EQ(f.nav().viewControllers().size(), 2u);
    EXPECT_TRUE(topIs<OnboardingV1ViewController>(f.nav()));
    // One second covers the push's slide, after which both appear messages have been logged
    // exactly once.
    f.env.advance(1);  // the push's slide
    EXPECT_EQ(f.count("===> OnboardingV1ViewController did appear"), 1);
    EXPECT_EQ(f.count("===> RootViewController did appear"), 1);

    // A later pass (a realtime update, a retried fetch) neither preloads again nor pushes.
    f.config().applyRemoteConfig();
    f.env.advance(3);
    EXPECT_EQ(f.nav().viewControllers().size(), 2u);
    // The prefix counts every preload outcome, so a second attempt of any kind would show here.
    EXPECT_EQ(f.countStarting("Preload App Open: "), 1);
    EXPECT_EQ(f.count("Start preloading app open ad."), 1);
}

// Home slides in over the launch picture as the app draws it, a frame at a time: from the push to its
// first frame the window still shows the launch picture, never Home laid over it whole.
TEST(Launch, HomeSlidesInOverTheLaunchPictureWithNoFrameOfItWholeBefore) {
    // A returning user, so the push goes to Home rather than onboarding.
    Launch f("onboarding_v1", false);
    AnimatedValue::setFramesEnabled(true);  // as in the app (each test's fresh world switches them off)
    f.launch();
    f.waitForConfig();
    Window& window = *f.delegate->window;
    // Only the area below the status bar is compared between grabs.
    const QRect belowTheStatusBar = window.rect().adjusted(0, Window::statusBarHeight, 0, 0);
    // At 1.4 s after the config the push has not happened yet, so this grab is the launch picture.
    f.env.advance(1.4);
    ASSERT_EQ(f.nav().viewControllers().size(), 1u);
    const QImage launchPicture = window.grab(belowTheStatusBar).toImage();
    // Steps shorter than a frame: the window is looked at after the push, before the slide's first frame.
    for (int step = 0; step < 100 && !topIs<HomeViewController>(f.nav()); ++step) f.env.advance(0.005);
    ASSERT_TRUE(topIs<HomeViewController>(f.nav()));
    // Image equality here means Home has not been drawn whole before its slide begins.
    EXPECT_TRUE(window.grab(belowTheStatusBar).toImage() == launchPicture) << "Home shows whole before it slides in";
    f.env.advance(1);
    EXPECT_EQ(f.count("===> HomeViewController did appear"), 1);
    // One second later the area must differ, which proves the slide actually ran.
    EXPECT_FALSE(window.grab(belowTheStatusBar).toImage() == launchPicture) << "Home never came";
}

// A returning user's launch reads the pictures of Home and its shelf while the launch picture shows:
// Home's push, its slide and the books' coming onto the shelf read no picture file.
TEST(Launch, AReturningUsersLaunchReadsHomesPicturesWhileTheLaunchPictureShows) {
    // Its own copy of the resources, read afresh: the opens counted are this test's.
    test::FileOpenWatch opens(std::filesystem::canonical(test::usePrivateResources()));
    // The watch must be active, or an empty result would pass the later checks vacuously.
    ASSERT_TRUE(opens.watching());
    // Clears the named-image cache, so Home's pictures must be read from disk during this test.
    AppImage::forgetNamedForTesting();
    Launch f("onboarding_v1", false);
    UserDefaultService::shared().setIsShowGuide(false);  // the tour is over
    // Thirteen books, each with a sample cover, in a returning user's library.
    ASSERT_TRUE(UserDefaultService::shared().setLibrary(test::numberedBooks(13, [](int i) {
        return test::BookBuilder("b" + std::to_string(i)).title("Book " + std::to_string(i)).thumb(test::sampleCover(i));
    })));
    f.launch();
    f.waitForConfig();
    f.env.advance(1.4);
    ASSERT_EQ(f.nav().viewControllers().size(), 1u);
    // Each take returns the picture reads since the previous one as name and count, so the later
    // take holds only reads made after the push.
    const auto beforeThePush = opens.takePictures();
    EXPECT_TRUE(beforeThePush.count("radio.svg")) << "Home's pictures are read while the launch picture shows";

    f.env.advance(0.2);
    ASSERT_TRUE(topIs<HomeViewController>(f.nav()));
    // Waits until all 13 books have been published to the shelf before the slide is judged.
    ASSERT_TRUE(f.env.runUntil([] { return ModelManagerImpl::shared().libraryPublisher.value().size() == 13; }));
    f.env.advance(3);  // the slide, the shelf's cells and two turns of the radio
    ASSERT_EQ(f.count("===> HomeViewController did appear"), 1);
    // Any picture read after the push is reported as a failure, naming the file and its count.
    for (const auto& [name, count] : opens.takePictures()) ADD_FAILURE() << name << " read " << count << " times after the push";
}

TEST(Launch, AReturningUserReachesHomeOnTheKeptConfigurationWhileTheServerHoldsItsReply) {
    struct Case {
        bool kept;
        const char* expected;
    };
    // Same hung server in both cases. Only a kept configuration on disk lets a returning user
    // route without the fetch.
    for (const Case& c : {Case{true, "Home, on the kept values"}, Case{false, "the launch picture, waiting for the fetch"}}) {
        SCOPED_TRACE(c.expected);
        test::TestEnvironment env;
        test::ConsoleCapture console;
        DevBackend server;
        ASSERT_TRUE(server.start());
        // The fetch is never answered, so only kept values can be delivered.
        server.enqueue("/remote-config", ScriptedReply::hang());  // the fetch
        // The kept file has active values with loadMore 7, which the kept case checks after
        // routing.
        if (c.kept)
            std::ofstream(env.home / "remote_config.json")
                << R"({"active":{"onboarding_configs":"onboarding_v1","limit_configs":"{\"load_more\":7,\"input_search\":1,)"
                   R"(\"book_recently_count\":5,\"update_suggestion_request_count\":3}"},"fetchTime":0})";
        RemoteConfigService::setShared(
            std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigHttpSource>(server.baseURL() + "/remote-config")));
        UserDefaultService::shared().setIsFirstLaunch(false);
        auto& config = RemoteConfigManagerImpl::shared();
        AppDelegate delegate;
        delegate.launchApplication();
        // Waits until the request has actually reached the server, so the hang applies to this
        // launch.
        ASSERT_TRUE(env.runUntil([&] { return !server.requests("/remote-config").empty(); }));
        env.advance(1.6);
        // A bounded wait of 0.5 s that may time out: in the case without kept values the config
        // never arrives, and that is expected.
        env.runUntil([&] { return config.didGetConfigValue(); }, 0.5);
        env.advance(1.6);
        auto nav = delegate.navigationController();
        if (c.kept) {
            ASSERT_EQ(nav->viewControllers().size(), 2u) << console.text();
            EXPECT_NE(dynamic_cast<HomeViewController*>(nav->topViewController()), nullptr);
            EXPECT_EQ(config.limitConfigValue().loadMore, 7);
        } else {
            EXPECT_EQ(nav->viewControllers().size(), 1u);
            EXPECT_FALSE(config.didGetConfigValue());
        }
        // The hung request is still counted as unfinished in both cases.
        EXPECT_GE(HttpClient::unfinishedRequests(), 1) << "the fetch is still held";
        server.stop();
    }
}

// A returning launch fetches the configuration and keeps a realtime listener: the listener starts
// from the fetched document, so the server is asked once until the first poll, 30 s later.
TEST(Launch, AReturningLaunchAsksForTheConfigurationOnceBeforeItsFirstPoll) {
    test::TestEnvironment env;
    DevBackend server;
    ASSERT_TRUE(server.start());
    const std::string path = "/remote-config";
    RemoteConfigService::setShared(
        std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigHttpSource>(server.baseURL() + path, 30.0)));
    UserDefaultService::shared().setIsFirstLaunch(false);
    auto& config = RemoteConfigManagerImpl::shared();
    // The listener exists before launch, so the launch's fetch and the listener share one first
    // read.
    ASSERT_TRUE(config.hasRealtimeListener());
    AppDelegate delegate;
    delegate.launchApplication();
    // Becoming active right after launch must not add a second read either.
    delegate.handleBecomeActive();
    // Every read of the source the launch started has been answered and handled.
    ASSERT_TRUE(env.runUntil([&] { return config.didGetConfigValue() && HttpClient::unfinishedRequests() == 0; }));
    EXPECT_EQ(server.requests(path).size(), 1u);
    // At 29 s the poll is still due, so only the one request exists.
    env.advance(29);
    ASSERT_TRUE(env.runUntil([&] { return HttpClient::unfinishedRequests() == 0; }));
    EXPECT_EQ(server.requests(path).size(), 1u);
    // The listener polls on: the next read is its first poll, a conditional one.
    env.advance(1.5);
    ASSERT_TRUE(env.runUntil([&] { return server.requests(path).size() == 2; }));
    EXPECT_TRUE(server.requests(path)[1].header("If-None-Match"));
    server.stop();
}

TEST(Launch, ShowsTheLaunchPictureWhileTheStoreOpensAndTouchesTheStoreOnlyOnceItIsOpen) {
    namespace fs = std::filesystem;
    test::TestEnvironment env;
    test::ConsoleCapture console;
    {
        // The scope closes this store before the launch, leaving a returning user's settings file
        // on disk.
        UserDefaultService settings(env.home);  // a returning user's store, closed
        settings.setIsFirstLaunch(false);
    }
    std::ofstream(env.home / "remote.json") << R"({"onboarding_configs": "onboarding_v1"})";
    RemoteConfigService::setShared(
        std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(env.home / "remote.json")));
    const fs::path file = env.home / "settings.sqlite";
    // Byte snapshot of the store file, compared later to show that nothing was written while the
    // opening was held.
    const std::string stored = test::fileBytes(file);
    // Lists file names in the home folder; an opened store would add its companion files.
    auto folder = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(env.home)) names.insert(entry.path().filename().string());
        return names;
    };
    const auto before = folder();

    // The store's opening is slow: the queue it runs on is held.
    std::optional<test::HeldQueue> slowOpening(std::in_place, sharedSchedulers().background);
    AppDelegate delegate;
    delegate.launchApplication();
    // Activation and backgrounding arrive while the store is still closed; their effects are
    // checked once it opens.
    delegate.applicationDidBecomeActive();
    delegate.applicationDidEnterBackground();
    env.advance(3);
    auto nav = delegate.navigationController();
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    auto* root = dynamic_cast<RootViewController*>(nav->topViewController());
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(delegate.window->isVisible());
    EXPECT_TRUE(root->bgImageView()->isVisible());
    test::saveGalleryShot(delegate.window.get(), "Launch-while-the-store-opens", colorCream());
    // Not opened (no log nor shared index beside it), nor written.
    EXPECT_EQ(folder(), before);
    EXPECT_TRUE(test::fileBytes(file) == stored);
    // The remote config has not been loaded while the store is held.
    EXPECT_FALSE(remoteConfigLoaded.load());

    // Releasing the queue lets the store open and the held work run.
    slowOpening->release();
    ASSERT_TRUE(env.runUntil([] { return remoteConfigLoaded.load(); })) << console.text();
    env.advance(1.6);
    // timedOut would mean the held queue was waited on from the main thread.
    EXPECT_FALSE(slowOpening->timedOut()) << "the main thread waited for the store's opening";
    ASSERT_EQ(nav->viewControllers().size(), 2u) << console.text();
    EXPECT_TRUE(topIs<HomeViewController>(*nav));
    // What the launch writes, and the background entry made meanwhile, came once the store was open.
    auto& store = UserDefaultService::shared();
    // The launch's first-open write and the earlier background entry both reached the store after
    // it opened.
    EXPECT_FALSE(store.isFirstOpen());
    EXPECT_TRUE(store.isEnterBackground());
}

TEST(Launch, RoutesByTheOnboardingStringOnTheFirstLaunchAndToHomeAfterIt) {
    struct Case {
        std::optional<std::string> onboarding;
        bool firstLaunch;
        const char* expected;
    };
    // On a first launch any value other than onboarding_v1, whether onboarding_v2, empty, unknown
    // or absent, routes to the second onboarding; a returning user goes Home even with
    // onboarding_v1 set.
    for (const Case& c : {Case{"onboarding_v2", true, "OnboardingV2ViewController"}, Case{"", true, "OnboardingV2ViewController"},
                          Case{"x", true, "OnboardingV2ViewController"},
                          Case{std::nullopt, true, "OnboardingV2ViewController"},
                          Case{"onboarding_v1", false, "HomeViewController"}}) {
        SCOPED_TRACE(c.expected + std::string(" for ") + c.onboarding.value_or("(absent)"));
        Launch f(c.onboarding, c.firstLaunch);
        f.launch();
        f.waitForConfig();
        // 2.5 s covers the 1.5 s routing delay and the push's slide.
        f.env.advance(2.5);
        ASSERT_EQ(f.nav().viewControllers().size(), 2u);
        EXPECT_EQ(f.count(std::string("===> ") + c.expected + " did appear"), 1) << f.console.text();
    }
}

TEST(Launch, IsFirstLaunchIsReadWhenTheConfigArrives) {
    Launch f("onboarding_v1");
    f.launch();
    f.waitForConfig();
    // Half a second after delivery, before the 1.5 s push, onboarding is marked over elsewhere.
    f.env.advance(0.5);  // the value has been delivered; onboarding ends elsewhere before the push
    UserDefaultService::shared().setIsFirstLaunch(false);
    f.env.advance(1.1);
    // The route still follows the flag as it was read when the config arrived.
    EXPECT_TRUE(topIs<OnboardingV1ViewController>(f.nav()));
}

TEST(Launch, OnboardingPagesEndInHomeWithTheFirstLaunchOver) {
    for (bool first : {true, false}) {
        // The loop variable chooses the onboarding version; both runs are first launches.
        Launch f(first ? "onboarding_v1" : "onboarding_v2");
        f.launch();
        f.waitForConfig();
        f.env.advance(2.5);
        auto* screen = dynamic_cast<OnboardingBaseViewController*>(f.nav().topViewController());
        ASSERT_NE(screen, nullptr);
        // Four pages; the first page's title contains that page's highlighted text.
        ASSERT_EQ(screen->obData().size(), 4u);
        EXPECT_EQ(screen->mainTitleLabel()->text().contains(QString::fromStdString(screen->obData()[0].textHighlight)), true);
        const QString name = first ? "Onboarding-v1" : "Onboarding-v2";
        test::saveGalleryShot(f.delegate->window.get(), name + "-page1", colorCream());
        // Three taps advance from page 1 to page 4, where the button reads "Start Explore".
        for (int tap = 1; tap <= 3; ++tap) screen->continueButton()->click();
        EXPECT_EQ(screen->currentPage(), 4);
        EXPECT_EQ(screen->continueButton()->textCenterLabel()->text(), "Start Explore");
        EXPECT_EQ(screen->mainSubtitleLabel()->text(), QString::fromStdString(screen->obData()[3].subtitle));
        test::saveGalleryShot(f.delegate->window.get(), name + "-page4", colorCream());
        // The first-launch flag stays set until the last page's button is tapped.
        EXPECT_TRUE(UserDefaultService::shared().isFirstLaunch());

        // The final tap replaces the stack with Home alone and clears the first-launch flag.
        screen->continueButton()->click();
        f.env.advance(1);
        ASSERT_EQ(f.nav().viewControllers().size(), 1u);
        EXPECT_TRUE(topIs<HomeViewController>(f.nav()));
        EXPECT_FALSE(UserDefaultService::shared().isFirstLaunch());
    }
}

TEST(Launch, RunsItsStepsInOrderAndLogsTheFirstOpenOnce) {
    Launch f;
    AnalyticsClient::shared().clearEvents();
    auto journal = std::make_shared<Journal>();
    // True once the analytics client has recorded an mv_first_open event since the events were
    // last cleared.
    auto firstOpenLogged = [] {
        for (auto& e : AnalyticsClient::shared().events())
            if (e.name == "mv_first_open") return true;
        return false;
    };
    AppDelegate* delegate = nullptr;
    auto standard = AppDelegate::Services::standard();
    AppDelegate::Services s;
    // Records whether the window exists yet; the expected "pause" means the pause runs before the
    // window is made.
    s.blockMainThread = [&] { journal->push_back(delegate->window ? "pause after window" : "pause"); };
    s.configureClient = [&] {
        journal->push_back("configure");
        // Calls through to the standard client so that analytics really gets configured.
        standard.configureClient();
    };
    s.startMobileAds = [&] { journal->push_back("ads"); };
    // Keyboard avoidance must be enabled, resign on outside touches, use a zero distance and show
    // no toolbar or placeholder.
    s.configureKeyboardAvoidance = [&](const KeyboardAvoidanceSettings& k) {
        journal->push_back("keyboard");
        EXPECT_FALSE(k.showsToolbar);
        EXPECT_TRUE(k.enabled);
        EXPECT_TRUE(k.resignsOnTouchOutside);
        EXPECT_EQ(k.distanceFromField, 0);
        EXPECT_FALSE(k.showsToolbarPlaceholder);
    };
    s.setScreenBrightness = [&](float) {
        // Brightness counts as in place only after the window exists, while it is not yet visible
        // and before the first open is logged.
        const bool ready = delegate->window && !delegate->window->isVisible() && !firstOpenLogged();
        journal->push_back(ready ? "brightness" : "brightness out of place");
    };
    s.setIdleTimerDisabled = [&](bool disabled) {
        auto nav = delegate->navigationController();
        // Idle timer disabling counts as in place only once the root shows on a visible key
        // window, with the bar hidden, animations on, and the first open logged.
        const bool ready = disabled && nav && nav->isNavigationBarHidden() && nav->transitionAnimationsEnabled() &&
                           dynamic_cast<RootViewController*>(nav->topViewController()) && delegate->window->isKeyWindow() &&
                           delegate->window->isVisible() && firstOpenLogged();
        journal->push_back(ready ? "idle timer off" : "idle timer out of place");
    };
    // The raw pointer is captured by the lambdas above; ownership passes to the fixture on the
    // next line.
    delegate = new AppDelegate(s);
    f.delegate.reset(delegate);
    EXPECT_TRUE(delegate->launchApplication());
    // The exact order of the launch's six steps; any step out of its conditions appears as an "out
    // of place" entry.
    EXPECT_EQ(*journal, (Journal{"pause", "configure", "ads", "keyboard", "brightness", "idle timer off"}));
    EXPECT_TRUE(AnalyticsClient::shared().isConfigured());
    EXPECT_FALSE(UserDefaultService::shared().isFirstOpen());

    // A second launch logs no first open.
    AnalyticsClient::shared().clearEvents();
    f.delegate.reset();
    // The second launch uses the standard services; the first-open flag is already cleared, so no
    // event is logged.
    f.launch();
    EXPECT_FALSE(firstOpenLogged());
}

TEST(Launch, AppliesTheStoredBrightnessAndLeavesItAloneWhenNoneIsStored) {
    // No stored value leaves the screen's 0.37 in place; a stored 0.6 replaces it.
    for (std::optional<float> stored : {std::optional<float>(), std::optional<float>(0.6f)}) {
        Launch f;
        brightnessProvider().setBrightness(0.37f);
        // Resetting makes the service read its default from the screen's brightness, which is now
        // 0.37.
        UserDefaultService::resetSharedForTesting();  // reads the screen's brightness for its default
        if (stored) UserDefaultService::shared().setReadOption(ReadOptionModel{16, 1, *stored, "light"});
        f.launch();
        EXPECT_FLOAT_EQ(screenBrightness(), stored.value_or(0.37f));
    }
}

TEST(Launch, DeepLinksUnderHomeAreHandledAndNothingOpens) {
    Launch f;
    DesktopOpener::Recorder opener;
    auto& delegate = f.launch();
    // Handled only with the exact lowercase scheme and a host starting with home, which includes
    // homepage; other schemes or cases are refused.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"vireloom://home", true},           {"vireloom://home/book/1", true}, {"vireloom://homepage", true},
        {"vireloom://settings", false},      {"Vireloom://home", false},       {"VIRELOOM://HOME", false},
        {"https://example.com/home", false}, {"", false},
    };
    for (auto& [link, handled] : cases) EXPECT_EQ(delegate.openURL(link), handled) << link;
    // No link was passed on to the desktop opener.
    EXPECT_TRUE(opener.urls.empty());
    // Handling a link changed neither the stack nor what is presented.
    EXPECT_EQ(f.nav().viewControllers().size(), 1u);
    EXPECT_EQ(f.nav().presentedViewController(), nullptr);

    // The coordinator is made once, its handler pointing (weakly) at the window's root of that moment.
    auto* coordinator = dynamic_cast<DeeplinkCoordinator*>(&delegate.deeplinkCoordinator());
    ASSERT_NE(coordinator, nullptr);
    // Asking again returns the same coordinator, so it is built only once.
    EXPECT_EQ(&delegate.deeplinkCoordinator(), coordinator);
    auto handler = std::dynamic_pointer_cast<BlogsDeeplinkHandler>(coordinator->handlers.at(0));
    ASSERT_NE(handler, nullptr);
    // The handler's weak reference resolves to the navigation controller that was the root when
    // the coordinator was made.
    EXPECT_EQ(handler->rootViewController.lock(), delegate.navigationController());
}

TEST(Launch, ADeepLinkIsReportedInOneLineOfAtMostItsFirstTwoKilobytes) {
    Launch f;
    auto& delegate = f.launch();
    // The prefix is 16 bytes plus 5,000,000 letters, giving the 5000016 in the reported line.
    const std::string longLink = "vireloom://home/" + std::string(5'000'000, 'a');
    EXPECT_TRUE(delegate.openDeepLink(longLink, "at launch"));
    EXPECT_FALSE(delegate.openDeepLink("vireloom://elsewhere", "from another start"));
    const auto lines = f.console.lines();
    std::vector<std::string> reported;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(reported), [](auto& l) { return l.starts_with("===> Deep link"); });
    ASSERT_EQ(reported.size(), 2u);
    // The line is cut to its first 2048 bytes plus an ellipsis, the total size and the outcome.
    EXPECT_LT(reported[0].size(), 2048u + 100u);
    EXPECT_TRUE(reported[0].starts_with("===> Deep link at launch: vireloom://home/aaaa"));
    EXPECT_TRUE(reported[0].ends_with("\u2026 (5000016 bytes) (handled)")) << reported[0].substr(reported[0].size() - 60);
    // A short link is reported whole, with its source and "(not handled)".
    EXPECT_EQ(reported[1], "===> Deep link from another start: vireloom://elsewhere (not handled)");
}

TEST(Launch, ReturnFromBackgroundAsksForAnAppOpenAdOnlyAfterConfigAndOnboarding) {
    Launch f;
    auto& delegate = f.launch();
    auto& store = UserDefaultService::shared();
    // The line logged when an app open ad is asked for.
    const std::string asked = "App open ad is not ready yet.";

    // Before the configuration has been decoded in this process.
    delegate.applicationDidEnterBackground();
    // Before the config is decoded, activation logs and disables tracking but asks for no ad, and
    // the background flag stays set.
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(f.count(asked), 0);
    EXPECT_TRUE(store.isEnterBackground());
    EXPECT_EQ(f.count("APP DID BECOME ACTIVE"), 1);
    EXPECT_EQ(f.count("disable tracking"), 1);

    // Decoded, but still the first launch.
    f.waitForConfig();
    // The config is decoded, but the first launch is not over, so nothing is asked and the flag
    // stays.
    delegate.applicationDidBecomeActive();
    EXPECT_EQ(f.count(asked), 0);
    EXPECT_TRUE(store.isEnterBackground());

    // Onboarding over: the flag is cleared and one show is asked for.
    store.setIsFirstLaunch(false);
    // With onboarding over, this activation spends the flag and asks once. The next activation has
    // no background entry before it and asks nothing.
    delegate.applicationDidBecomeActive();
    f.env.advance(1);
    EXPECT_EQ(f.count(asked), 1);
    EXPECT_FALSE(store.isEnterBackground());
    delegate.applicationDidBecomeActive();
    f.env.advance(1);
    EXPECT_EQ(f.count(asked), 1);

    // Not over the consent splash; the flag is still spent.
    delegate.window->setRootViewController(std::make_shared<SplashViewController>());
    delegate.applicationDidEnterBackground();
    delegate.applicationDidBecomeActive();
    f.env.advance(1);
    EXPECT_EQ(f.count(asked), 1);
    EXPECT_FALSE(store.isEnterBackground());
}

TEST(Launch, ActivationRetriesAFetchThatFailed) {
    // No configuration file is written, so the first fetch fails.
    Launch f("onboarding_v1", true, false);
    auto& delegate = f.launch();
    // The load pass still completes even though the fetch failed.
    ASSERT_TRUE(f.env.runUntil([&] { return f.count("RC LOAD DONE!!!") == 1; }));  // a pass even without a fetch
    EXPECT_EQ(f.countStarting("RC FETCH FAILED"), 1);
    // The file appears only now, so the next fetch can succeed.
    std::ofstream(f.env.home / "remote.json") << R"({"onboarding_configs": "onboarding_v1"})";
    delegate.applicationDidBecomeActive();
    // Activation retries the fetch; the exact "RC FETCH" line marks its success, and the file's
    // value is then read.
    ASSERT_TRUE(f.env.runUntil([&] { return f.count("RC FETCH") == 1; })) << f.console.text();
    EXPECT_EQ(f.config().onboardingConfigValue(), "onboarding_v1");
}
