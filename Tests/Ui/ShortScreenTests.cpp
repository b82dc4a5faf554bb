/*
 * Runs the main screens in the window size the app takes on three common laptop screens, reaching
 * each control by a mouse click at its place in the window. The fixture sets the screen size from
 * the parameter before each test body runs. Its click helper fails when a control sticks out of
 * the window or lies under another widget, so a screen that does not fit shows up as a failed
 * click. Each test builds its own window and stores, saves gallery pictures and, in most tests,
 * detaches its root before ending.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "Components/Others/MainButton.h"
#include "Components/Others/MiniPlayerView.h"
#include "Components/Others/SymbolButton.h"
#include "Desktop/MprisNowPlaying.h"
#include "DevBackend.h"
#include "Extensions/Palette.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Managers/MiniPlayerManager.h"
#include "Platform/ScreenMetrics.h"
#include "Services/AudioPlayerService.h"
#include "Services/ChapterPlaylist.h"
#include "Services/ModelManagerImpl.h"
#include "Services/MultiAudioService.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/SummarizingRemoteConfig.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/FreshStores.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/RecordingScreen.h"
#include "Views/Audio/SelectNoiseView.h"
#include "Views/Audio/SetupSoundViewController.h"
#include "Views/Detail/AdjustBottomView.h"
#include "Views/Detail/ChapterModal.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Detail/PageControlView.h"
#include "Views/Detail/ReadDetailView.h"
#include "Views/Detail/SizeTextModal.h"
#include "Views/Detail/ToggleModeView.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Onboarding/OnboardingV1ViewController.h"
#include "Views/Summarize/OptionViews/LoadingView.h"
#include "Views/Summarize/Options/OptionsModal.h"

using namespace vireloom;

namespace {

// A laptop's screen with a 30-pixel panel, and the size the app's window takes there under a window
// manager whose frame is a title bar of 20 pixels and borders of one (openbox's own theme, as the app is
// started in ScreenFitTests).
struct ShortScreen {
    const char* name;
    int width, height;
    // Takes the panel, the title bar and the bottom border off the height, and a border from each
    // side off the width, then lets ScreenMetrics::fitting turn that room into the window size:
    // 1366x768 leaves 1364 by 768 - 30 - 20 - 1 = 717.
    ScreenSize window() const {
        constexpr int kPanel = 30, kTitleBar = 20, kBorder = 1;
        return ScreenMetrics::fitting({double(width - 2 * kBorder), double(height - kPanel - kTitleBar - kBorder)});
    }
};

// Lets gtest print a parameter by its name in failure messages.
std::ostream& operator<<(std::ostream& out, const ShortScreen& s) { return out << s.name; }

// Each screen in a window of the size the app takes on a short screen, every control reached by a click
// of the mouse where the window shows it.
class ShortScreenTest : public ::testing::TestWithParam<ShortScreen> {
protected:
    // The size is set before any test body builds a window, so every window in the test takes it.
    ShortScreenTest() : size_(GetParam().window()) { ScreenMetrics::setSize(size_); }

    // Clicks the middle of `control` as the pointer reaches it in the window: it lies wholly within the
    // window, and nothing covers it there.
    void click(Window& window, QWidget* control, double settle = 0.5) {
        ASSERT_TRUE(control->isVisible());
        // The control's rectangle in window coordinates, used by both the containment check and
        // the hit check.
        const QRect where(control->mapTo(&window, QPoint(0, 0)), control->size());
        ASSERT_TRUE(window.rect().contains(where))
            << control->metaObject()->className() << " at " << where.y() << ".." << where.bottom() << " in a window "
            << window.height() << " high";
        // The widget the pointer would reach at the control's middle; a hit on a child of the
        // control still counts as the control.
        QWidget* hit = test::widgetAt(&window, where.center());
        ASSERT_TRUE(hit == control || control->isAncestorOf(hit)) << hit->metaObject()->className() << " covers it";
        // Clicked through the window at that point rather than on the control itself, so the click
        // goes to whatever the pointer lands on.
        test::clickAt(&window, where.center());
        env.advance(settle);
    }
    // The window's picture for a person to look at, named after the screen and the laptop.
    void shoot(Window& window, const QString& screen) {
        test::saveGalleryShot(&window, QString("ShortScreen-%1-%2").arg(screen, GetParam().name), colorCream());
    }

    ScreenSize size_;
    test::TestEnvironment env;
};

// Four finished chapters with lastRead(2), so the reader opens on index 2, with a chapter before
// it and one after it for the page strip.
BookModel readerBook() {
    auto chapter = [](const std::string& id, const std::string& title) {
        return test::ChapterBuilder(id).title(title).content("The summary of " + title + ". It runs over a few lines.").done(true);
    };
    return test::BookBuilder("b")
        .title("Small Habits")
        .author("A. Writer")
        .lastRead(2)
        .chapters({chapter("b-intro", "About"), chapter("c1", "Beginnings"), chapter("c2", "Habits"), chapter("c3", "Later")});
}

}  // namespace

TEST_P(ShortScreenTest, OnboardingsContinueWalksThePagesIntoHome) {
    Window window;
    auto onboarding = std::make_shared<OnboardingV1ViewController>();
    auto nav = std::make_shared<NavigationController>(onboarding);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    env.advance(1);
    // The window takes exactly the fitted size, truncated to whole pixels.
    ASSERT_EQ(window.size(), QSize(int(size_.width), int(size_.height)));
    shoot(window, "onboarding");
    // Three presses move through pages 2, 3 and 4; the fourth press below leaves onboarding.
    for (int page = 2; page <= 4; ++page) {
        click(window, onboarding->continueButton());
        EXPECT_EQ(onboarding->currentPage(), page);
        shoot(window, QString("onboarding-page%1").arg(page));
    }
    // A full second of settle for the move into Home.
    click(window, onboarding->continueButton(), 1);
    EXPECT_NE(dynamic_cast<HomeViewController*>(nav->topViewController()), nullptr);
    // Leaving onboarding also clears the first-launch flag.
    EXPECT_FALSE(UserDefaultService::shared().isFirstLaunch());
}

TEST_P(ShortScreenTest, TheSummaryOptionsStartExploreCreatesTheBook) {
    DevBackend backend;
    ASSERT_TRUE(backend.start());
    ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
    // The stores start with the new-book config once the environment points the app's network
    // calls at the local backend.
    ASSERT_TRUE(test::startStoresWithRemoteConfig(env, test::kNewBookRemoteConfig));
    UserDefaultService::shared().setIsShowGuide(false);
    Window window;
    auto opener = std::make_shared<ViewController>();
    window.setRootViewController(opener);
    window.makeKeyAndVisible();
    auto modal = std::make_shared<OptionsModal>();
    modal->cover = "book_sample_3";
    modal->bookSearch = BookSearchModel{"Dune", "", "Herbert", {}};
    opener->present(modal, true);
    env.advance(1);
    shoot(window, "summary-options");
    // The book's details, as the chat endpoint gives them.
    backend.enqueue("/api/v1/chat", ScriptedReply::json(200, R"({"choices":[{"message":{"role":"assistant","content":)"
                                                             R"("{\"title\":\"Dune\",\"subtitle\":\"S\",\"author\":\"Herbert\",)"
                                                             R"(\"about\":\"About\",\"chapters\":[\"a\",\"b\"]}"}}]})"));
    // Settle 0, so the loading view is checked while the request is still under way.
    click(window, modal->nextButton(), 0);
    EXPECT_TRUE(modal->loadingOpenSearchBookView()->isVisible());
    // Runs the environment until the created book lands in the library.
    ASSERT_TRUE(env.runUntil([] { return UserDefaultService::shared().library().size() == 1; }));
    EXPECT_EQ(UserDefaultService::shared().library()[0].title, "Dune");
    window.setRootViewController(nullptr);
}

TEST_P(ShortScreenTest, TheReadersBottomRowAndPageStripAnswerTheMouse) {
    // Marks the remote config as received through its publisher rather than starting the stores.
    RemoteConfigManagerImpl::shared().didGetConfigPublisher.accept(true);
    UserDefaultService::shared().setIsShowGuide(false);
    // The book is added to the library first, then opened in the reader from a plain screen.
    ModelManagerImpl::shared().addBookToLibrary(readerBook());
    env.advance(0);
    Window window;
    auto opener = std::make_shared<BaseViewController>();
    window.setRootViewController(std::make_shared<NavigationController>(opener));
    window.makeKeyAndVisible();
    env.advance(1);
    // openReader presents a navigation controller over the opener with the reader on top, which
    // the two casts below recover.
    DetailViewController::openReader(*opener, readerBook());
    env.advance(1);
    auto* nav = dynamic_cast<NavigationController*>(opener->presentedViewController());
    ASSERT_NE(nav, nullptr);
    auto* detail = dynamic_cast<DetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    shoot(window, "reader");

    // The page strip: back one page and on again.
    PageControlView* strip = detail->readDetailView()->pageControlView();
    click(window, strip->backButton());
    EXPECT_EQ(detail->currentIndex, 1);
    click(window, strip->nextButton());
    EXPECT_EQ(detail->currentIndex, 2);

    // The bottom row: the chapter list, the display settings, and the switch to listening and back.
    AdjustBottomView* row = detail->adjustBottomView();
    // Each sheet is dismissed from the reader, and a second passes, before the next button is
    // clicked, so no sheet covers the row.
    click(window, row->menuBtn(), 1);
    EXPECT_NE(dynamic_cast<ChapterModal*>(detail->presentedViewController()), nullptr);
    detail->dismiss(false);
    env.advance(1);
    click(window, row->modeTextBtn(), 1);
    EXPECT_NE(dynamic_cast<SizeTextModal*>(detail->presentedViewController()), nullptr);
    detail->dismiss(false);
    env.advance(1);
    // The listen and read buttons switch isReadMode off and back on.
    click(window, row->toggleModeView()->listenIconBtn(), 1);
    EXPECT_FALSE(detail->isReadMode);
    click(window, row->toggleModeView()->readIconBtn(), 1);
    EXPECT_TRUE(detail->isReadMode);
    window.setRootViewController(nullptr);
}

TEST_P(ShortScreenTest, MusicsStartStartsTheSounds) {
    test::freshStores(env);
    Window window;
    // A recording screen as root, given a list that nothing here reads, is the plain screen Music
    // is presented over.
    auto home = test::RecordingScreen::make("home", std::make_shared<std::vector<std::string>>(), colorCream());
    window.setRootViewController(home);
    window.makeKeyAndVisible();
    auto music = SetupSoundViewController::make();
    home->present(music, false);
    env.advance(0.5);
    shoot(window, "music");
    // At least 8 pixels between the bottom of the noise card and the top of Start, as their
    // geometries give them.
    EXPECT_GE(music->startStopBtn()->geometry().top() - music->selectNoiseView()->geometry().bottom(), 8)
        << "the white noise card runs into Start";
    // Settles of 0.3 seconds between Start and Stop.
    click(window, music->startStopBtn(), 0.3);
    EXPECT_EQ(music->startStopBtn()->text(), "Stop");
    EXPECT_FALSE(MultiAudioService::shared().players.empty());
    click(window, music->startStopBtn(), 0.3);
    EXPECT_EQ(music->startStopBtn()->text(), "Start");
    // Stops the shared noise players so their sound does not run into the next test.
    MultiAudioService::shared().stopAllNoises();
}

TEST_P(ShortScreenTest, TheMiniPlayerOnHomePausesAndOpensTheBook) {
    ASSERT_TRUE(test::startStoresWithRemoteConfig(env));
    UserDefaultService::shared().setIsShowGuide(false);
    // A D-Bus connection under a name with no open connection, so now-playing has no bus to talk
    // to.
    MprisNowPlaying::shared().setConnection(QDBusConnection("no-bus"));
    // Three finished chapters, each with its own saved sample audio, so the playlist has something
    // to play.
    const BookModel book = test::BookBuilder("b").title("The Quiet Sea").author("Mara Lind").thumb("book_sample_3")
        .chapters(3, [](int i) {
            const std::string id = "c" + std::to_string(i);
            return test::ChapterBuilder(id).title("Tide " + std::to_string(i)).done(true).audio(test::saveSampleAudio("b_" + id, i));
        });
    ModelManagerImpl::shared().addBookToLibrary(book);
    Window window;
    auto home = std::make_shared<HomeViewController>();
    window.setRootViewController(std::make_shared<NavigationController>(home));
    window.makeKeyAndVisible();
    env.advance(1);
    // The shared playlist is set up by hand, in this order: chapters, index 0, the book's id, then
    // playback.
    auto& playlist = ChapterPlaylist::shared();
    playlist.playlist = book.chapters;
    playlist.currentIndex = 0;
    playlist.setIdBook(book.id);
    playlist.playCurrentChapter(true);
    MiniPlayerManager::shared().setMiniPlayerHidden(false);
    env.advance(0.5);
    MiniPlayerView* card = MiniPlayerManager::shared().miniMusicPlayerView();
    ASSERT_NE(card, nullptr);
    shoot(window, "mini-player-on-home");

    // Playback must be under way, or the pause click would prove nothing.
    ASSERT_TRUE(AudioPlayerService::shared().isPlaying.value());
    click(window, card->playPauseButton());
    EXPECT_FALSE(AudioPlayerService::shared().isPlaying.value());
    click(window, card->button(), 1);
    auto* nav = dynamic_cast<NavigationController*>(home->presentedViewController());
    ASSERT_NE(nav, nullptr);
    auto* detail = dynamic_cast<DetailViewController*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    // The card opens the book in listening mode, not reading mode.
    EXPECT_FALSE(detail->isReadMode);
    // Stops the shared mini player before the window goes, so it does not carry into the next
    // test.
    MiniPlayerManager::shared().stopMiniPlayer();
    window.setRootViewController(nullptr);
}

// Test names take the form Screen1366x768.
INSTANTIATE_TEST_SUITE_P(Laptops, ShortScreenTest,
                         ::testing::Values(ShortScreen{"1366x768", 1366, 768}, ShortScreen{"1280x720", 1280, 720},
                                           ShortScreen{"1280x800", 1280, 800}),
                         [](const auto& info) { return std::string("Screen") + info.param.name; });
