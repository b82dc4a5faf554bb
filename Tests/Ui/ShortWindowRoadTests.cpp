/*
 * Walks a newcomer's whole path, the summary options and several pointer behaviours in a window
 * 393 wide at a range of heights, reaching controls only as a mouse would. ShortWindowRoad fixes
 * the screen size and the interstitial counter for each test. Its helpers map a control into
 * window coordinates, decide whether it shows, bring it into view by wheel notches or drags, and
 * click it only once it lies wholly inside the window with nothing over it. PointerInAShortWindow
 * adds a world with a local backend and a long book, and four empty subclasses give separate
 * suites, each with its own heights.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <optional>

#include "Ads/InterstitialAdService.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Header/ScreenHeaderDetail.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/MiniPlayerView.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Desktop/StoreReview.h"
#include "DevBackend.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/CollectionViewCell.h"
#include "Framework/DesktopScrollInput.h"
#include "Framework/ListView.h"
#include "Framework/NavigationController.h"
#include "Framework/PresentationContainer.h"
#include "Framework/ScrollIndicator.h"
#include "Framework/ScrollingRoot.h"
#include "Framework/Window.h"
#include "Managers/MiniPlayerManager.h"
#include "Platform/ScreenMetrics.h"
#include "Services/AudioPlayerService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/MultiAudioService.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/BundledRemoteConfig.h"
#include "Support/Core/SummarizingRemoteConfig.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/ShownWindow.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/NewcomerStart.h"
#include "Support/Ui/ScreenTestSupport.h"
#include "Views/Audio/AudioControlView.h"
#include "Views/Audio/AudioPlayerView.h"
#include "Views/Audio/ListenDetailView.h"
#include "Views/Audio/SetupSoundViewController.h"
#include "Views/Detail/AdjustBottomView.h"
#include "Views/Detail/ChapterModal.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Detail/FontTextButton.h"
#include "Views/Detail/PageControlView.h"
#include "Views/Detail/ReadDetailView.h"
#include "Views/Detail/ReadingModeView.h"
#include "Views/Detail/SizeTextModal.h"
#include "Views/Detail/ToggleModeView.h"
#include "Views/Home/BookShelfView.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Onboarding/OnboardingV1ViewController.h"
#include "Views/Overview/CoverViewController.h"
#include "Views/Search/CategoryView.h"
#include "Views/Search/SearchMainViewController.h"
#include "Views/Settings/SettingViewController.h"
#include "Views/Summarize/OptionViews/FormatView.h"
#include "Views/Summarize/OptionViews/LengthView.h"
#include "Views/Summarize/OptionViews/LoadingView.h"
#include "Views/Summarize/OptionViews/SelectButton.h"
#include "Views/Summarize/OptionViews/ToneView.h"
#include "Views/Summarize/Options/OptionsModal.h"
#include "Views/Summarize/Popups/OptionPopup.h"

using namespace vireloom;

namespace {

// The windows a newcomer meets, from the phone's whole height down to a 1366×768 screen at twice the
// scale with a panel.
constexpr int kWindowHeights[] = {852, 717, 669, 629, 573, 549, 477, 429, 358};

// Every control on a newcomer's road clicked with the mouse in a window of one height: where a control
// lies beyond what the window shows, the wheel is turned over the part that holds it until it shows, and
// the click lands only on a control wholly inside the window with nothing over it.
class ShortWindowRoad : public ::testing::TestWithParam<int> {
protected:
    ShortWindowRoad() {
        // Frames are off, since the checks here look only at where things end up, not at how they
        // move.
        AnimatedValue::setFramesEnabled(false);
        // Every window here is 393 wide; only the height comes from the parameter.
        ScreenMetrics::setSize({393, static_cast<double>(GetParam())});
        // The store review is reset and the interstitial hook replaced for each test; the
        // destructor clears the hook again.
        StoreReview::resetForTesting();
        InterstitialAdService::setSharedForTesting(&interstitials_);
    }
    ~ShortWindowRoad() override { InterstitialAdService::setSharedForTesting(nullptr); }

    // The control's rectangle in window coordinates; every hit and containment check uses it.
    QRect inWindow(QWidget* control) const { return {control->mapTo(window_.get(), QPoint(0, 0)), control->size()}; }
    // All of `control` lies in the window with nothing over its middle.
    bool shows(QWidget* control) const {
        if (!control->isVisible()) return false;
        const QRect where = inWindow(control);
        QWidget* hit = test::widgetAt(window_.get(), where.center());
        // A hit on a descendant of the control, such as its label, counts as the control.
        return window_->rect().contains(where) && (hit == control || control->isAncestorOf(hit));
    }
    // Turns the wheel a notch at a time over the part of the window that holds `control` (its nearest
    // container shown there) until the control shows.
    void bringIntoView(QWidget* control) {
        // At most 40 notches, and only while the control stays visible and does not yet show.
        for (int notch = 0; notch < 40 && control->isVisible() && !shows(control); ++notch) {
            QPoint at = window_->rect().center();
            // Walks up from the control's parent to the first container with at least 24 pixels
            // showing in the window, and turns the wheel over that visible middle; when none has,
            // the window's middle is used.
            for (QWidget* w = control->parentWidget(); w && w != window_.get(); w = w->parentWidget()) {
                const QRect seen = inWindow(w) & window_->rect();
                if (seen.height() >= 24) {
                    at = seen.center();
                    break;
                }
            }
            // A notch down moves a list on towards its later rows, down or to the right; a control under
            // the middle of the part that holds it lies under a row pinned over the window's nearer edge.
            const QPoint middle = inWindow(control).center();
            // When the control's middle is level with the wheel point, the window's middle decides
            // the direction instead.
            const int from = middle.y() == at.y() ? window_->height() / 2 : at.y();
            // Example: a control centred at y 600 under a container whose visible middle is at 300
            // is later, so the notch is -120, scrolling down; a control lying right of the
            // window's width is later too.
            const bool later = middle.y() > from || middle.x() > window_->width();
            test::wheelAt(window_.get(), at, QPoint(0, later ? -120 : 120));
            // A twentieth of a second after each notch, so the scroll applies before showing is
            // checked again.
            env_.advance(0.05);
        }
    }
    // Drags the page that holds `control` up, a finger's swipe at a time, until the control shows.
    void dragIntoView(QWidget* control, QWidget* page) {
        // The page's visible part is measured once; each swipe starts 40 pixels off its middle and
        // moves 80 toward bringing the control in, at most 20 swipes.
        const QRect seen = inWindow(page) & window_->rect();
        for (int swipe = 0; swipe < 20 && control->isVisible() && !shows(control); ++swipe) {
            const bool later = inWindow(control).center().y() > seen.center().y();
            const QPoint from(seen.center().x(), seen.center().y() + (later ? 40 : -40));
            test::dragAt(window_.get(), from, from + QPoint(0, later ? -80 : 80));
            // Waits out the glide after release, plus a tenth of a second, before checking again.
            env_.advance(DesktopScrollInput::glideSeconds + 0.1);
        }
    }
    // Brings `control` into view, clicks its middle and lets `settle` seconds pass.
    void click(QWidget* control, double settle = 1) {
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible()) << control->metaObject()->className() << " is not shown";
        // Brought into view first; the asserts below then fail if the wheel could not make it
        // show.
        bringIntoView(control);
        const QRect where = inWindow(control);
        ASSERT_TRUE(window_->rect().contains(where)) << control->metaObject()->className() << " at " << where.y()
                                                     << ".." << where.bottom() << " in a window " << window_->height()
                                                     << " high";
        QWidget* hit = test::widgetAt(window_.get(), where.center());
        ASSERT_TRUE(hit == control || control->isAncestorOf(hit))
            << hit->metaObject()->className() << " covers " << control->metaObject()->className();
        // Clicked through the window at the middle point, so the click lands on whatever is on top
        // there.
        test::clickAt(window_.get(), where.center());
        env_.advance(settle);
    }
    void shoot(const QString& screen) {
        // Gallery pictures are named after the screen and the window height.
        test::saveGalleryShot(window_.get(), QString("ShortWindow-%1-%2").arg(screen).arg(GetParam()), colorCream());
    }
    void showWindow(std::shared_ptr<ViewController> root) {
        // The window must be exactly 393 by the parameter's height, or the per-height checks would
        // test another size.
        window_ = test::showInWindow(std::move(root), env_);
        ASSERT_EQ(window_->size(), QSize(393, GetParam()));
    }
    void closeWindow() {
        // The shared mini player and noise players are stopped before the window goes, so no card
        // or sound carries into the next test.
        MiniPlayerManager::shared().stopMiniPlayer();
        MultiAudioService::shared().stopAllNoises();
        // Also works when no window was shown, as when a test failed before showWindow.
        if (window_) window_->setRootViewController(nullptr);
        window_.reset();
    }

    // Members are destroyed in reverse order: the window first, then the backend and the
    // interstitial counter, and the environment last.
    test::TestEnvironment env_;
    test::CountingInterstitials interstitials_;
    DevBackend backend_;
    std::unique_ptr<Window> window_;
};

}  // namespace

TEST_P(ShortWindowRoad, ANewcomerClicksEveryStepOfTheTourAndTheReaderSheetsAndMusic) {
    // Starts as a first-time user against the local backend.
    ASSERT_TRUE(test::startAsNewcomer(backend_, env_));
    auto onboarding = std::make_shared<OnboardingV1ViewController>();
    auto nav = std::make_shared<NavigationController>(onboarding);
    showWindow(nav);

    // Onboarding: four pages, each Continue whole over its picture.
    shoot("onboarding");
    // Presses 1 to 3 each move to the next page; the fourth leaves onboarding, so the page number
    // is not checked then.
    for (int page = 1; page <= 4; ++page) {
        ASSERT_NO_FATAL_FAILURE(click(onboarding->continueButton()));
        if (page < 4) {
            EXPECT_EQ(onboarding->currentPage(), page + 1);
        }
    }
    // Home is found as the last controller of the navigation stack after the fourth Continue.
    auto home = std::dynamic_pointer_cast<HomeViewController>(nav->viewControllers().back());
    ASSERT_NE(home, nullptr) << "Continue did not lead into Home";
    EXPECT_FALSE(UserDefaultService::shared().isFirstLaunch());

    // The tour: Home's search, the first book found, Start Explore, then the reader's listen switch and
    // Generate Audio.
    ASSERT_NO_FATAL_FAILURE(click(home->guideSearchButton()));
    // Home's tour search button presents the search screen.
    auto* search = dynamic_cast<SearchMainViewController*>(home->presentedViewController());
    ASSERT_NE(search, nullptr);
    // 2.1 seconds for the tour to place its card over the first book found.
    env_.advance(2.1);
    ASSERT_NE(search->guideCardButton(), nullptr);
    EXPECT_TRUE(shows(search->guideCardButton())) << "the tour points at a book the window does not show";
    shoot("tour-search");
    ASSERT_NO_FATAL_FAILURE(click(search->guideCardButton()));
    auto* options = dynamic_cast<OptionsModal*>(search->presentedViewController());
    ASSERT_NE(options, nullptr);
    ASSERT_NE(options->guideButton(), nullptr);
    EXPECT_TRUE(shows(options->guideButton()));
    // Four seconds of settle: Start Explore opens the example book in the reader.
    ASSERT_NO_FATAL_FAILURE(click(options->guideButton(), 4));
    // topMost follows presentations up from the search screen to the reader.
    auto* reader = dynamic_cast<DetailViewController*>(ViewController::topMost(search));
    ASSERT_NE(reader, nullptr) << "Start Explore did not open the example book";
    // 2.5 seconds for the tour to reach the listen switch.
    env_.advance(2.5);
    ASSERT_NE(reader->guideToggle(), nullptr);
    EXPECT_TRUE(shows(reader->guideToggle()->listenIconBtn())) << "the tour points at a switch the window does not show";
    ASSERT_NO_FATAL_FAILURE(click(reader->guideToggle()->listenIconBtn()));
    EXPECT_FALSE(reader->isReadMode);
    ASSERT_NE(reader->guideAudioButton(), nullptr);
    EXPECT_TRUE(shows(reader->guideAudioButton())) << "the tour points at a button the window does not show";
    // Four seconds again after Generate Audio before the player is checked.
    ASSERT_NO_FATAL_FAILURE(click(reader->guideAudioButton(), 4));
    shoot("listen");
    auto* play = reader->listenDetailView()->audioPlayerView()->audioControlView()->playPauseButton();
    ASSERT_NO_FATAL_FAILURE(click(play));
    EXPECT_TRUE(AudioPlayerService::shared().isPlaying.value());

    // The reader: back to reading, the page strip on and back.
    AdjustBottomView* row = reader->adjustBottomView();
    ASSERT_NO_FATAL_FAILURE(click(row->toggleModeView()->readIconBtn()));
    EXPECT_TRUE(reader->isReadMode);
    PageControlView* strip = reader->readDetailView()->pageControlView();
    shoot("reader");
    // From the first chapter (index 0), two Nexts reach index 2 and Back returns to 1.
    ASSERT_NO_FATAL_FAILURE(click(strip->nextButton()));
    ASSERT_NO_FATAL_FAILURE(click(strip->nextButton()));
    EXPECT_EQ(reader->currentIndex, 2);
    ASSERT_NO_FATAL_FAILURE(click(strip->backButton()));
    EXPECT_EQ(reader->currentIndex, 1);

    // The display settings: every font, each stored as it is clicked.
    ASSERT_NO_FATAL_FAILURE(click(row->modeTextBtn()));
    // The display settings sheet is presented by the reader.
    auto* display = dynamic_cast<SizeTextModal*>(reader->presentedViewController());
    ASSERT_NE(display, nullptr);
    shoot("display-settings");
    const auto fonts = display->fontButtons();
    ASSERT_FALSE(fonts.empty());
    // Fonts are clicked from the last to the first, so after the first click each click changes
    // the stored index, and a click that stores nothing fails the check.
    for (int i = static_cast<int>(fonts.size()) - 1; i >= 0; --i) {
        SCOPED_TRACE("font " + std::to_string(i));
        ASSERT_NO_FATAL_FAILURE(click(fonts[i], 0.5));
        EXPECT_EQ(UserDefaultService::shared().readOption().textFont, i);
    }
    // A click 8 pixels below the window's top edge, above the display sheet, must close it.
    test::clickAt(window_.get(), QPoint(window_->width() / 2, 8));
    env_.advance(1);
    ASSERT_EQ(reader->presentedViewController(), nullptr) << "a click above the display settings leaves them open";

    // The chapter list: its first chapter opens.
    ASSERT_NO_FATAL_FAILURE(click(row->menuBtn()));
    // The chapter list is presented by the reader in the same way.
    auto* chapters = dynamic_cast<ChapterModal*>(reader->presentedViewController());
    ASSERT_NE(chapters, nullptr);
    // The chapter list's first cell, brought into view and clicked like any other control.
    ASSERT_NO_FATAL_FAILURE(click(chapters->chapterTableView()->cellForItem(0)));
    EXPECT_EQ(reader->currentIndex, 0);
    EXPECT_EQ(reader->presentedViewController(), nullptr);

    // The mini player: it pauses, and its card opens the book again.
    ASSERT_NO_FATAL_FAILURE(click(reader->screenHeaderDetail()->closeButton()));
    // Closing the reader leaves the search screen as the topmost screen over Home.
    ASSERT_EQ(ViewController::topMost(home.get()), search);
    MiniPlayerView* card = MiniPlayerManager::shared().miniMusicPlayerView();
    ASSERT_NE(card, nullptr);
    ASSERT_NO_FATAL_FAILURE(click(card->playPauseButton()));
    EXPECT_FALSE(AudioPlayerService::shared().isPlaying.value());
    ASSERT_NO_FATAL_FAILURE(click(card->button()));
    // The card reopens the reader on top of the search screen.
    auto* reopened = dynamic_cast<DetailViewController*>(ViewController::topMost(search));
    ASSERT_NE(reopened, nullptr) << "the mini player did not open the book";
    ASSERT_NO_FATAL_FAILURE(click(reopened->screenHeaderDetail()->closeButton()));
    // Search is closed too, so Home has nothing presented before Music is opened.
    ASSERT_NO_FATAL_FAILURE(click(search->screenHeader()->closeButton()));
    ASSERT_EQ(home->presentedViewController(), nullptr);

    // Music from Home: Start and Stop.
    ASSERT_NO_FATAL_FAILURE(click(home->buttonRadioBtn()));
    // Music is presented by Home.
    auto* music = dynamic_cast<SetupSoundViewController*>(home->presentedViewController());
    ASSERT_NE(music, nullptr);
    shoot("music");
    // 0.3 seconds between Start and Stop.
    ASSERT_NO_FATAL_FAILURE(click(music->startStopBtn(), 0.3));
    EXPECT_EQ(music->startStopBtn()->text(), "Stop");
    EXPECT_FALSE(MultiAudioService::shared().players.empty());
    ASSERT_NO_FATAL_FAILURE(click(music->startStopBtn(), 0.3));
    EXPECT_EQ(music->startStopBtn()->text(), "Start");
    closeWindow();
}


TEST_P(ShortWindowRoad, EverySummaryOptionTakesItsLastChoiceAndStartExploreCreatesTheBook) {
    ASSERT_TRUE(backend_.start());
    // The backend accepts requests without a token in this test.
    backend_.setRequireToken(false);
    ::setenv("VIRELOOM_API_BASE_URL", backend_.baseURL().c_str(), 1);
    // The app's network calls point at the local backend, and the stores start with the bundled
    // config, whose lists the checks below read back.
    ASSERT_TRUE(test::startStoresWithRemoteConfig(env_, test::bundledRemoteConfig()));
    UserDefaultService::shared().setIsShowGuide(false);
    auto opener = std::make_shared<ViewController>();
    showWindow(opener);
    auto modal = std::make_shared<OptionsModal>();
    modal->cover = "book_sample_3";
    modal->bookSearch = BookSearchModel{"Dune", "", "Herbert", {}};
    opener->present(modal, true);
    env_.advance(1);
    shoot("summary-options");
    // Where the last row lies beyond what the sheet shows at first, a scroll bar tells that more lies below;
    // the phone's whole height shows the sheet whole, with no bar.
    const QWidget* bar = ScrollingRoot::of(modal->view())->scrollBar();
    // The language row is the last, so if it does not show at first the sheet must show a scroll
    // bar.
    if (!shows(modal->languageSelectButton())) {
        EXPECT_TRUE(bar->isVisible()) << "nothing tells that the sheet scrolls";
    }
    // kWindowHeights[0] is 852, the tallest in the list.
    if (GetParam() == kWindowHeights[0]) {
        EXPECT_FALSE(bar->isVisible());
    }
    const auto& remote = RemoteConfigManagerImpl::shared();

    // Format: the last pill.
    const auto formats = remote.formatListValue();
    // Formats come from the remote config, and the pills follow their order.
    ASSERT_FALSE(formats.empty());
    // The last pill stores the last format's id.
    CollectionView* pills = modal->formatView()->formatColletionView();
    ASSERT_NO_FATAL_FAILURE(click(pills->cellForItem(pills->numberOfItems() - 1), 0.5));
    EXPECT_EQ(UserDefaultService::shared().optionsSum().sumFormat, formats.back().id);

    // Length, tone and language: each row opens its picker within the window, the wheel brings the last
    // choice into the card, and its click stores it and names it on the row.
    struct Row {
        const char* name;
        SelectButton* button;
        std::string lastId;
        QString lastTitle;
        std::function<std::string()> stored;
    };
    // Each row names its button, the last choice's id and the label its button should then show,
    // and how to read back what was stored; the language row shows the language rather than a
    // title.
    const Row rows[] = {
        {"length", modal->lengthSelectButton(), remote.lengthListValue().back().id,
         QString::fromStdString(remote.lengthListValue().back().title),
         [] { return UserDefaultService::shared().optionsSum().sumLength; }},
        {"tone", modal->toneSelectButton(), remote.toneListValue().back().id,
         QString::fromStdString(remote.toneListValue().back().title),
         [] { return UserDefaultService::shared().optionsSum().tone; }},
        {"language", modal->languageSelectButton(), remote.countryListValue().back().id,
         QString::fromStdString(remote.countryListValue().back().language),
         [] { return UserDefaultService::shared().optionsSum().language; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The last row is dragged into view, as a finger would bring it.
        if (std::string(row.name) == "language") dragIntoView(row.button, modal->view());
        // Only the language row is dragged, after the scroll bar checks; the others are reached by
        // the wheel inside click. Settle 0, since the picker's own opening time is waited out
        // next.
        ASSERT_NO_FATAL_FAILURE(click(row.button, 0));
        auto* picker = dynamic_cast<OptionPopup*>(modal->presentedViewController());
        ASSERT_NE(picker, nullptr);
        env_.advance(OptionPopup::openSeconds + 0.05);
        // Once open, the picker's frame must lie wholly inside the window.
        EXPECT_TRUE(window_->rect().contains(inWindow(picker->frameView()))) << "the picker opens past the window";
        if (std::string(row.name) == "tone") shoot("tone-picker");
        // The picker's list is the first CollectionView found under its view.
        auto* list = picker->view()->findChild<CollectionView*>();
        ASSERT_NE(list, nullptr);
        const int last = list->numberOfItems() - 1;
        // Up to 200 notches down over the list until a cell exists for the last item and shows;
        // the loop checks for a null cell, since the last item may not have one yet.
        for (int notch = 0; notch < 200 && !(list->cellForItem(last) && shows(list->cellForItem(last))); ++notch) {
            test::wheelAt(window_.get(), inWindow(list).center(), QPoint(0, -120));
            env_.advance(0.05);
        }
        ASSERT_NE(list->cellForItem(last), nullptr) << "the wheel never brings the last choice";
        // The click waits the picker's closing time plus a tenth of a second, so the checks see it
        // closed.
        ASSERT_NO_FATAL_FAILURE(click(list->cellForItem(last), OptionPopup::closeSeconds + 0.1));
        EXPECT_EQ(row.stored(), row.lastId);
        EXPECT_EQ(row.button->textLabel()->text(), row.lastTitle);
        EXPECT_EQ(modal->presentedViewController(), nullptr);
    }
    shoot("summary-options-chosen");

    // Start Explore: the book's details as the chat endpoint gives them, and the book in the library.
    backend_.enqueue("/api/v1/chat", ScriptedReply::json(200, R"({"choices":[{"message":{"role":"assistant","content":)"
                                                              R"("{\"title\":\"Dune\",\"subtitle\":\"S\",\"author\":\"Herbert\",)"
                                                              R"(\"about\":\"About\",\"chapters\":[\"a\",\"b\"]}"}}]})"));
    // Settle 0, so the loading view is checked while the chat request is under way.
    ASSERT_NO_FATAL_FAILURE(click(modal->nextButton(), 0));
    EXPECT_TRUE(modal->loadingOpenSearchBookView()->isVisible());
    // Runs until the created book is in the library.
    ASSERT_TRUE(env_.runUntil([] { return UserDefaultService::shared().library().size() == 1; }));
    EXPECT_EQ(UserDefaultService::shared().library()[0].title, "Dune");
    closeWindow();
}

INSTANTIATE_TEST_SUITE_P(Heights, ShortWindowRoad, ::testing::ValuesIn(kWindowHeights),
                         [](const auto& info) { return "Window" + std::to_string(info.param); });

namespace {

// A book of four chapters, the reader on the second, whose text runs well past a page.
BookModel longBook() {
    // Sixty numbered sentences make the text that each of the four chapters reuses; lastRead(1)
    // puts the reader on index 1.
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "Sentence " + std::to_string(i) + " of the chapter, long enough to wrap. ";
    return test::BookBuilder("long")
        .title("Small Habits")
        .author("A. Writer")
        .lastRead(1)
        .done(true)
        .chapters(4, [&](int i) {
            return test::ChapterBuilder("c" + std::to_string(i)).title("Chapter " + std::to_string(i)).content(text).done(true);
        });
}

// Names instances Window followed by the height, as the ShortWindowRoad suite does.
std::string windowName(const ::testing::TestParamInfo<int>& info) { return "Window" + std::to_string(info.param); }

// The pointer at windows of one height, for the press, the wheel and the drag.
class PointerInAShortWindow : public ShortWindowRoad {
protected:
    // Backend first, without tokens, and the app pointed at it; then the bundled config, the tour
    // off, the long book added to the library and a zero-length advance.
    void startWorld() {
        ASSERT_TRUE(backend_.start());
        backend_.setRequireToken(false);
        ::setenv("VIRELOOM_API_BASE_URL", backend_.baseURL().c_str(), 1);
        ASSERT_TRUE(test::startStoresWithRemoteConfig(env_, test::bundledRemoteConfig()));
        UserDefaultService::shared().setIsShowGuide(false);
        ModelManagerImpl::shared().addBookToLibrary(longBook());
        env_.advance(0);
    }
    // Opens the long book from the opener and returns the reader on top of the presented
    // navigation controller, or null if either cast fails.
    DetailViewController* openReader(ViewController& opener) {
        DetailViewController::openReader(opener, longBook());
        env_.advance(1);
        auto* nav = dynamic_cast<NavigationController*>(opener.presentedViewController());
        return nav ? dynamic_cast<DetailViewController*>(nav->topViewController()) : nullptr;
    }
};

// Each empty subclass only gives its suite a name, so it can be instantiated with its own heights.
class ClickOnASheet : public PointerInAShortWindow {};
class WheelOverTheReadersText : public PointerInAShortWindow {};
class WheelOverARowOrAStrip : public PointerInAShortWindow {};
class DragOnAPage : public PointerInAShortWindow {};

}  // namespace

// A click whose pointer moves two pixels between the press and the release, as a hand on a mouse or a
// touchpad often moves, on a control of a sheet: the control takes the click, the sheet stays at rest.
TEST_P(ClickOnASheet, AClickThatMovesTwoPixelsMakesTheChoiceAndTheSheetStays) {
    ASSERT_NO_FATAL_FAILURE(startWorld());
    // Both settings start away from what the cases choose: the format is set to another value and
    // the background is asserted not to be the one case one picks, so a chosen check cannot pass
    // on the old state.
    OptionsSumModel options = UserDefaultService::shared().optionsSum();
    options.sumFormat = "detail";
    UserDefaultService::shared().setOptionsSum(options);
    ASSERT_NE(UserDefaultService::shared().readOption().bgColor, "old");
    struct Case {
        const char* name;
        std::function<ViewController*(ViewController&)> open;
        std::function<QWidget*(ViewController*)> control;
        std::function<bool()> chosen;
    };
    const Case cases[] = {
        {"a reading mode of the display settings",
         [this](ViewController& opener) -> ViewController* {
             DetailViewController* reader = openReader(opener);
             if (!reader) return nullptr;
             click(reader->adjustBottomView()->modeTextBtn());
             return reader->presentedViewController();
         },
         [](ViewController* sheet) -> QWidget* {
             auto* display = dynamic_cast<SizeTextModal*>(sheet);
             // The third reading-mode cell (index 2).
             return display ? display->readingModeView()->colorModeCollectionView()->cellForItem(2) : nullptr;
         },
         [] { return UserDefaultService::shared().readOption().bgColor == "old"; }},
        {"Key Ideas of the summary options",
         [this](ViewController& opener) -> ViewController* {
             auto modal = std::make_shared<OptionsModal>();
             modal->cover = "book_sample_3";
             modal->bookSearch = BookSearchModel{"Dune", "", "Herbert", {}};
             opener.present(modal, true);
             env_.advance(1);
             return modal.get();
         },
         [](ViewController* sheet) -> QWidget* {
             auto* modal = dynamic_cast<OptionsModal*>(sheet);
             return modal ? modal->formatView()->formatColletionView()->cellForItem(0) : nullptr;
         },
         [] { return UserDefaultService::shared().optionsSum().sumFormat == "key_idea"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto opener = std::make_shared<ViewController>();
        showWindow(opener);
        ViewController* sheet = c.open(*opener);
        ASSERT_NE(sheet, nullptr);
        QWidget* control = c.control(sheet);
        ASSERT_NE(control, nullptr);
        bringIntoView(control);
        ASSERT_TRUE(shows(control));
        // The top presentation layer and its sheet's resting geometry, kept to check afterwards
        // that nothing closed or moved.
        PresentationContainer* layer = window_->presentations().back();
        const QRect rest = layer->sheet()->geometry();
        const QPoint at = inWindow(control).center();
        // The press and the release points differ by 2 pixels vertically; a sheet that took this
        // as a drag would move or close.
        test::dragAt(window_.get(), at, at + QPoint(0, 2), 1);
        env_.advance(1);
        EXPECT_TRUE(c.chosen()) << "the click was lost";
        ASSERT_EQ(window_->presentations().back(), layer) << "the sheet closed";
        EXPECT_EQ(layer->sheet()->geometry(), rest) << "the sheet left its place";
        // Each case gets its own window.
        closeWindow();
    }
}

// The tallest height and one of the short ones.
INSTANTIATE_TEST_SUITE_P(Heights, ClickOnASheet, ::testing::Values(852, 429), windowName);

// The wheel turned over the reader's chapter text, the pointer resting, in windows where the screen's
// page scrolls too: the text moves first, to its end, and no notch ever turns the chapter.
TEST_P(WheelOverTheReadersText, ScrollsTheTextFirstAndNeverTurnsAChapter) {
    ASSERT_NO_FATAL_FAILURE(startWorld());
    auto opener = std::make_shared<ViewController>();
    showWindow(opener);
    DetailViewController* reader = openReader(*opener);
    ASSERT_NE(reader, nullptr);
    const auto chapter = reader->currentIndex;
    ChapterDetailCell* page = reader->readDetailView()->pageAt(chapter);
    ASSERT_NE(page, nullptr);
    const QScrollBar* text = page->scrollView()->verticalScrollBar();
    // Both must scroll in this window, the chapter's text in its page and the screen's page, or
    // the test would prove nothing.
    ASSERT_GT(text->maximum(), 0) << "the chapter's text fits its page";
    const ScrollingRoot* screen = ScrollingRoot::of(reader->view());
    ASSERT_NE(screen, nullptr);
    ASSERT_GT(screen->maxOffset(), 0) << "the screen's page does not scroll in this window";
    // The wheel point is the middle of the part of the text's scroll view that shows in the
    // window.
    const QPoint at = (inWindow(page->scrollView()) & window_->rect()).center();
    // Down first, to the text's maximum, then up from there back to 0.
    for (const int angle : {-120, 120}) {
        SCOPED_TRACE(angle < 0 ? "down" : "up");
        const int end = angle < 0 ? text->maximum() : 0;
        // One notch per 40 of the text's range plus 12 spare: a range of 800 gives 32 notches.
        const int notches = text->maximum() / 40 + 12;
        for (int notch = 0; notch < notches; ++notch) {
            const int textBefore = text->value();
            const double screenBefore = screen->offset();
            test::wheelAt(window_.get(), at, QPoint(0, angle));
            env_.advance(0.05);
            // Once the text is at its end, later notches are not checked; before that, each one
            // must move the text and leave the screen's page where it was.
            if (textBefore != end) {
                ASSERT_NE(text->value(), textBefore) << "notch " << notch << " left the text";
                ASSERT_EQ(screen->offset(), screenBefore) << "notch " << notch << " moved the screen's page first";
            }
        }
        EXPECT_EQ(text->value(), end);
        EXPECT_EQ(reader->currentIndex, chapter) << "the wheel turned the chapter";
        if (angle < 0) shoot("reader-text-at-its-end");
    }
    closeWindow();
}

INSTANTIATE_TEST_SUITE_P(Heights, WheelOverTheReadersText, ::testing::Values(573, 477, 429), windowName);

// Vertical notches over a row that scrolls only sideways, or over the reader's page strip, where the
// screen's page scrolls too: the row leaves them to the page; the strip turns the chapter either way.
TEST_P(WheelOverARowOrAStrip, SearchsTagsLeaveTheWheelToThePageAndTheStripTurnsTheChapterEitherWay) {
    ASSERT_NO_FATAL_FAILURE(startWorld());
    auto opener = std::make_shared<ViewController>();
    showWindow(opener);
    auto search = std::make_shared<SearchMainViewController>();
    opener->present(search, false);
    env_.advance(1);
    const QScrollBar* page = search->scrollView()->verticalScrollBar();
    const QScrollBar* tags = search->categoryView()->cateScrollView()->horizontalScrollBar();
    ASSERT_GT(page->maximum(), 0);
    ASSERT_GT(tags->maximum(), 0);
    // The visible middle of the tags row, which scrolls only sideways.
    const QPoint onTags = (inWindow(search->categoryView()->cateScrollView()) & window_->rect()).center();
    test::wheelAt(window_.get(), onTags, QPoint(0, -120));
    // Checked with no time advanced, so the page must move at once.
    EXPECT_GT(page->value(), 0) << "the page did not scroll";
    EXPECT_EQ(tags->value(), 0) << "the tags took the wheel";
    // Dismissing from the opener takes Search away before the reader is opened.
    opener->dismiss(false);
    env_.advance(1);

    DetailViewController* reader = openReader(*opener);
    ASSERT_NE(reader, nullptr);
    ScrollingRoot* screen = ScrollingRoot::of(reader->view());
    ASSERT_GT(screen->maxOffset(), 0);
    // The page at its end, as a person scrolls it to reach the strip.
    screen->setOffset(screen->maxOffset());
    QWidget* strip = reader->readDetailView()->bottomView();
    const QPoint onStrip = (inWindow(strip) & window_->rect()).center();
    const auto chapter = reader->currentIndex;
    // Up turns back one chapter, then down turns forward to where it started; the page stays at
    // its end both times.
    for (const auto& [angle, turned] : {std::pair{120, chapter - 1}, std::pair{-120, chapter}}) {
        test::wheelAt(window_.get(), onStrip, QPoint(0, angle));
        env_.advance(1);
        EXPECT_EQ(reader->currentIndex, turned) << (angle > 0 ? "up" : "down");
        EXPECT_EQ(screen->offset(), screen->maxOffset()) << "the page moved";
    }
    closeWindow();
}

INSTANTIATE_TEST_SUITE_P(Heights, WheelOverARowOrAStrip, ::testing::Values(429, 358), windowName);


// A drag on each scrolling page scrolls it, also after a drag of Home's shelf.
TEST_P(DragOnAPage, ADragScrollsEveryPageAlsoAfterADragOfHomesShelf) {
    ASSERT_NO_FATAL_FAILURE(startWorld());
    // Twelve finished books fill the shelf so its planks can scroll.
    ModelManagerImpl::shared().libraryPublisher.accept(test::numberedBooks(12, [](int i) {
        return test::BookBuilder("b" + std::to_string(i)).title("Book " + std::to_string(i)).author("W").done(true).build();
    }));
    auto home = std::make_shared<HomeViewController>();
    auto nav = std::make_shared<NavigationController>(home);
    showWindow(nav);

    // A drag up the shelf's planks.
    CollectionView* shelf = home->bookShelfView()->bookCollectionView();
    ASSERT_NO_FATAL_FAILURE(bringIntoView(shelf));
    const QPoint onShelf = (inWindow(shelf) & window_->rect()).center();
    // An upward drag of 100 pixels, from 50 below the shelf's visible middle to 50 above it.
    test::dragAt(window_.get(), onShelf + QPoint(0, 50), onShelf - QPoint(0, 50), 8, 40);
    env_.advance(1);
    ASSERT_GT(shelf->contentOffset().y(), 0) << "the shelf did not follow the drag";

    // Where a page lies, and how far it scrolls now and at most.
    struct Scroll {
        double offset, most;
    };
    // Reads a scroll area's vertical bar as the current offset and the largest offset.
    const auto bar = [](QScrollArea* area) {
        return Scroll{double(area->verticalScrollBar()->value()), double(area->verticalScrollBar()->maximum())};
    };
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> page;
        std::function<Scroll()> scroll;
        std::function<void()> close;
    };
    // Declared outside the cases, so each controller lives until its case's close.
    std::shared_ptr<SearchMainViewController> search;
    std::shared_ptr<SettingViewController> settings;
    std::shared_ptr<CoverViewController> overview;
    std::shared_ptr<OptionsModal> options;
    const Case cases[] = {
        {"Home", [] {}, [&] { return home->scrollView(); }, [&] { return bar(home->scrollView()); }, [] {}},
        {"Search",
         [&] {
             search = std::make_shared<SearchMainViewController>();
             home->present(search, false);
         },
         [&] { return search->scrollView(); }, [&] { return bar(search->scrollView()); },
         [&] { home->dismiss(false); }},
        {"Settings",
         [&] {
             settings = std::make_shared<SettingViewController>();
             nav->pushViewController(settings, false);
         },
         [&] { return settings->scrollView(); }, [&] { return bar(settings->scrollView()); },
         [&] { nav->popViewController(false); }},
        {"the overview",
         [&] {
             overview = std::make_shared<CoverViewController>();
             overview->bookModel = longBook();
             nav->pushViewController(overview, false);
         },
         [&] { return overview->view()->findChild<QScrollArea*>(); },
         [&] { return bar(overview->view()->findChild<QScrollArea*>()); }, [&] { nav->popViewController(false); }},
        {"the summary options",
         [&] {
             options = std::make_shared<OptionsModal>();
             options->cover = "book_sample_3";
             options->bookSearch = BookSearchModel{"Dune", "", "Herbert", {}};
             home->present(options, false);
         },
         [&] { return options->view(); },
         [&] {
             // The summary options scroll through their ScrollingRoot rather than a scroll bar.
             const ScrollingRoot* root = ScrollingRoot::of(options->view());
             return Scroll{root->offset(), root->maxOffset()};
         },
         [&] { home->dismiss(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        env_.advance(1);
        QWidget* page = c.page();
        ASSERT_NE(page, nullptr);
        // More than 20 of range, so a drag of 100 has room to show.
        ASSERT_GT(c.scroll().most, 20) << "the page does not scroll in this window";
        // A point of the page with nothing else that scrolls under it.
        const QRect seen = inWindow(page) & window_->rect();
        // The page's visible part, where the search for a start point begins.
        std::optional<QPoint> from;
        // Scans a 20-pixel grid from the visible middle downward; from each hit widget it walks up
        // to the page or the first other scroll area or collection view, and keeps the first point
        // whose walk reaches the page.
        for (int y = seen.center().y(); !from && y < seen.bottom(); y += 20)
            for (int x = seen.left() + 20; !from && x < seen.right(); x += 20) {
                QWidget* w = test::widgetAt(window_.get(), QPoint(x, y));
                while (w && w != page && !qobject_cast<QAbstractScrollArea*>(w) && !qobject_cast<CollectionView*>(w))
                    w = w->parentWidget();
                if (w == page) from = QPoint(x, y);
            }
        ASSERT_TRUE(from.has_value());
        // Slowly, up where the page rests at its top, else down: the page follows the pointer.
        const Scroll before = c.scroll();
        // A page already scrolled is dragged down by 100; one resting at its top is dragged up by
        // 100.
        const int move = before.offset > 0 ? 100 : -100;
        test::dragAt(window_.get(), *from, *from + QPoint(0, move), 8, 40);
        env_.advance(DesktopScrollInput::glideSeconds + 0.1);
        // Expected offset: before minus the move, clamped to the page's range; at 0 with a move of
        // -100 and a range of 250 that is 100, at 30 with a move of 100 it is 0.
        EXPECT_NEAR(c.scroll().offset, std::clamp(before.offset - move, 0.0, before.most), 1)
            << "the drag did not scroll the page";
        c.close();
        env_.advance(1);
    }
    closeWindow();
}

INSTANTIATE_TEST_SUITE_P(Heights, DragOnAPage, ::testing::Values(429), windowName);
