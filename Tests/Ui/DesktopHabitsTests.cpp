/*
 * Drives the desktop app's screens as a person would, to check its habits: every visible button
 * has a name for screen readers, Escape acts as the topmost close or back button, the onboarding
 * headline and Home stay clear of the page dots, status bar and mini player, the playing card
 * comes back when a screen over Home closes, the shelf draws every cover, and a screen sits at the
 * same place whichever route opened it. Each test builds a HomeWorld, which starts a local
 * backend, resets the shared services and puts Home inside a navigation controller in the app's
 * window. Tests then click at window points, so a widget that covers another receives the click,
 * and move virtual time on with env.advance so deferred work runs. A world's destructor detaches
 * the shared services it installed, which is why tests close one world's scope before building the
 * next.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Components/Header/ScreenHeader.h"
#include "Components/Header/ScreenHeaderDetail.h"
#include "Components/Others/MiniPlayerView.h"
#include "Components/Others/ShrinkingTitleLabel.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/NotificationPopup.h"
#include "Desktop/StoreReview.h"
#include "DevBackend.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/EscapeKey.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/NavigationController.h"
#include "Framework/PageControl.h"
#include "Framework/PresentationContainer.h"
#include "Framework/Window.h"
#include "Io/Bundle.h"
#include "Managers/MiniPlayerManager.h"
#include "Services/AudioPlayerService.h"
#include "Services/ChapterPlaylist.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/BundledRemoteConfig.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/ScreenTest.h"
#include "Support/Ui/ScreenTestSupport.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Guide/GuideViewController.h"
#include "Views/Home/BookHomeCell.h"
#include "Views/Home/BookInShelfCell.h"
#include "Views/Home/BookShelfView.h"
#include "Views/Home/HomeHeader.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Home/SuggestHomeView.h"
#include "Views/Library/LibraryView.h"
#include "Views/Library/LibraryViewController.h"
#include "Views/Onboarding/OnboardingV1ViewController.h"
#include "Views/Overview/CoverViewController.h"
#include "Views/Search/AiSearchView.h"
#include "Views/Search/NewSearchView.h"
#include "Views/Search/NewSearchResultView.h"
#include "Views/Search/SearchMainViewController.h"
#include "Views/Settings/LogoViewController.h"
#include "Views/Settings/SettingViewController.h"
#include "Views/Summarize/Options/OptionsModal.h"

using namespace vireloom;

namespace {

// Builds n library books with ids "b" plus the index, each with one chapter and a sample cover,
// through test::numberedBooks.
std::vector<BookModel> books(int n) {
    return test::numberedBooks(n, [](int i) {
        return test::BookBuilder("b" + std::to_string(i))
            .title("A book with a longer title number " + std::to_string(i))
            .author("Author " + std::to_string(i))
            .thumb(test::sampleCover(i))
            .chapter(test::ChapterBuilder("c1").title("Chapter one"));
    });
}

// Builds n search suggestions numbered 0 to n-1, each with an empty subtitle, a numbered writer
// and a single chapter name.
std::vector<BookSearchModel> suggestions(int n) {
    std::vector<BookSearchModel> out;
    for (int i = 0; i < n; ++i)
        out.push_back({"Suggested idea " + std::to_string(i), "", "Writer " + std::to_string(i), {"One"}});
    return out;
}

// Home in its navigation, in the app's window, with the bundled remote configuration.
struct HomeWorld {
    // Declared first, so it is built before the backend and the window and destroyed after them;
    // members are destroyed in reverse order of declaration.
    test::TestEnvironment env;
    DevBackend backend;  // the search screen asks for its token here, never outside
    test::CountingInterstitials interstitials;
    Window window;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<HomeViewController> home;

    // The steps run in order: animations are made instant, the backend starts with its token check
    // off, the API base URL is pointed at it (overwriting any earlier value), services are reset,
    // the remote configuration is loaded, and only then is Home built and shown. `tour` sets
    // whether the guide is shown on Home.
    explicit HomeWorld(bool tour) {
        AnimatedValue::setFramesEnabled(false);
        EXPECT_TRUE(backend.start());
        backend.setRequireToken(false);
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        StoreReview::resetForTesting();
        InterstitialAdService::setSharedForTesting(&interstitials);
        UserDefaultService::resetSharedForTesting().setIsShowGuide(tour);
        EXPECT_TRUE(test::startStoresWithRemoteConfig(env, test::bundledRemoteConfig()));
        // Home starts with an empty suggestion list, so only a test that publishes suggestions
        // shows any.
        ModelManagerImpl::shared().suggestionBookPublisher.accept({});
        home = std::make_shared<HomeViewController>();
        nav = std::make_shared<NavigationController>(home);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // Making the window active is what gives Escape a focus widget to go to in escape().
        QApplication::setActiveWindow(&window);
        // One second of virtual time lets the first layout and any deferred start-up work finish
        // before a test looks.
        env.advance(1);
    }
    // The interstitial service is detached because it points at the `interstitials` member, which
    // is destroyed right after this body; clearing the root first lets the screens go while the
    // services they use still exist.
    ~HomeWorld() {
        MiniPlayerManager::shared().stopMiniPlayer();
        window.setRootViewController(nullptr);
        InterstitialAdService::setSharedForTesting(nullptr);
    }
    void escape() {
        // Sends Escape to the focused widget, or to the window itself when nothing has focus, then
        // advances a second so the close or back it triggers completes.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&window),
                        Qt::Key_Escape);
        env.advance(1);
    }
    // 25 books, five suggestions and the mini player of the first book.
    void fillLibraryAndShowMiniPlayer() {
        // 25 books fill more than the first screen of Home; the playlist is the first book's
        // chapters, and the mini player is both shown and unhidden, since either alone may leave
        // it off screen.
        ModelManagerImpl::shared().libraryPublisher.accept(books(25));
        ModelManagerImpl::shared().suggestionBookPublisher.accept(suggestions(5));
        auto& player = MiniPlayerManager::shared();
        ChapterPlaylist::shared().playlist = books(1).front().chapters;
        ChapterPlaylist::shared().setIdBook("b1");
        player.showMiniPlayer();
        player.setMiniPlayerHidden(false);
        env.advance(1);
    }
    // Saves the whole window on the cream background and returns what saveGalleryShot returns.
    QString shot(const QString& name) { return test::saveGalleryShot(&window, name, colorCream()); }
    // A person's click where `widget` shows in the window, on whatever lies there.
    void click(QWidget* widget) {
        // The click lands at the widget's centre in window coordinates, not on the widget itself,
        // so whatever lies on top at that point gets it; a covered button is then not pressed.
        test::clickAt(&window, widget->mapTo(&window, widget->rect().center()));
        env.advance(1);
    }
    // Whether a person sees `widget`: what the window has at its centre is it or lies inside it.
    bool seen(QWidget* widget) {
        // A hidden or null widget is never seen.
        if (!widget || !widget->isVisible()) return false;
        // childAt returns the deepest visible child at that point; when a sheet covers the widget
        // it returns a child of the sheet, and the test below is false.
        QWidget* at = window.childAt(widget->mapTo(&window, widget->rect().center()));
        return at && (at == widget || widget->isAncestorOf(at));
    }
    // Where a person finds `widget` in the window.
    QRect placed(const QWidget* widget) const { return QRect(widget->mapTo(&window, QPoint()), widget->size()); }
    // A chapter with its recording, loaded and playing as the listen screen starts it.
    void playChapter() {
        // Adds a book "played" whose one chapter has a saved sample recording, so the player has
        // real audio to load.
        ModelManagerImpl::shared().addBookToLibrary(
            test::BookBuilder("played").title("The Quiet Sea").author("Mara Lind").thumb(test::sampleCover(3))
                .chapter(test::ChapterBuilder("c0").title("Tide").done().audio(test::saveSampleAudio("played_c0", 0))));
        auto& playlist = ChapterPlaylist::shared();
        // The playlist takes its chapters from the library's published copy of the book, looked up
        // by id after it was added.
        playlist.playlist = ModelManagerImpl::shared().libraryPublisher.value().findShared("played")->chapters;
        playlist.currentIndex = 0;
        playlist.setIdBook("played");
        playlist.playCurrentChapter(true);
        env.advance(1);
    }
    template <class Screen>
    Screen* presented() {
        // dynamic_cast yields nullptr when nothing is presented or the presented screen is of
        // another type.
        return dynamic_cast<Screen*>(home->presentedViewController());
    }
    // Lets real replies arrive while virtual time moves on, until `done` holds.
    bool waitFor(const std::function<bool()>& done, int rounds = 400) {
        // Each round runs the environment until `done` with a 0.05 limit, then advances 0.25; with
        // the default 400 rounds the advances alone add up to 100. The final done() makes the
        // result false when the rounds run out.
        for (int i = 0; i < rounds && !done(); ++i) {
            env.runUntil(done, 0.05);
            env.advance(0.25);
        }
        return done();
    }
    // View all, then the library's first book.
    CoverViewController* openOverviewFromTheLibrary() {
        // The button is scrolled into view first, because click() presses whatever lies at its
        // centre in the window.
        home->scrollView()->ensureWidgetVisible(home->viewAllButton());
        env.advance(0.1);
        click(home->viewAllButton());
        auto* library = dynamic_cast<NavigationController*>(home->presentedViewController());
        // Returns nullptr when View all did not present a navigation controller with the library
        // on top, so callers can assert on it.
        if (!library || !dynamic_cast<LibraryViewController*>(library->topViewController())) return nullptr;
        auto* grid = static_cast<LibraryViewController*>(library->topViewController())->libraryView();
        click(grid->libraryCollectionView()->cellForItem(0));
        // Null unless the cell's click pushed an overview onto the library's navigation.
        return dynamic_cast<CoverViewController*>(library->topViewController());
    }
};

// Buttons a person can see that say nothing to a screen reader: no text, no accessible name.
std::vector<std::string> unnamedButtons(QWidget* window) {
    // A button counts only if it is visible within the window, has a non-empty size, and has
    // neither text nor an accessible name once whitespace is trimmed.
    std::vector<std::string> out;
    for (auto* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->size().isEmpty()) continue;
        if (!button->text().trimmed().isEmpty() || !button->accessibleName().trimmed().isEmpty()) continue;
        QString path = button->metaObject()->className();
        // Prefixes class names up to the window, giving a path like "Outer/Inner/Button" that
        // tells which screen part holds the button.
        for (QWidget* p = button->parentWidget(); p && p != window; p = p->parentWidget())
            path = QString(p->metaObject()->className()) + "/" + path;
        out.push_back(path.toStdString());
    }
    return out;
}

// The books on Home's shelf whose cover a person does not see in `shot` (a renderShot of `window`):
// where the shelf lays out a book's cell, the shot must show what a cell of that book draws.
std::vector<std::string> coversNotShown(const QImage& shot, QWidget* window, HomeViewController& home) {
    // Each shelf row is a plank cell holding its own collection of book cells; a missing plank or
    // book cell is reported by name or row.
    std::vector<std::string> missing;
    CollectionView* planks = home.bookShelfView()->bookCollectionView();
    for (int row = 0; row < planks->numberOfItems(); ++row) {
        auto* plank = dynamic_cast<BookInShelfCell*>(planks->cellForItem(row));
        if (!plank) {
            missing.push_back("plank " + std::to_string(row));
            continue;
        }
        for (int i = 0; i < static_cast<int>(plank->bookArray.size()); ++i) {
            const BookModel& book = plank->bookArray[static_cast<std::size_t>(i)];
            // Books with id "0" are skipped, since no cover is expected for them.
            if (book.id == "0") continue;  // the add-book item
            auto* cell = plank->bookCollectionView()->cellForItem(i);
            if (!cell) {
                missing.push_back(book.title + " (no cell)");
                continue;
            }
            // A lone cell of the same size and book, rendered on a transparent background, gives
            // the pixels a correct cover must have.
            BookHomeCell alone;
            alone.resize(cell->size());
            alone.configureBook(book, QString::fromStdString(book.thumb));
            const QImage drawn = test::renderShot(&alone, Qt::transparent);
            const qreal ratio = shot.devicePixelRatio();
            // The cell's window position is scaled by the shot's device pixel ratio to find where
            // it lies in the shot's pixels.
            const QPoint at = cell->mapTo(window, QPoint()) * ratio;
            int opaque = 0, same = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor want = drawn.pixelColor(x, y);
                    // Only fully opaque pixels are compared, so the transparent background and
                    // partly transparent edges do not count.
                    if (want.alpha() < 255) continue;
                    ++opaque;
                    const QColor got = shot.pixelColor(at + QPoint(x, y));
                    // A pixel matches when its red, green and blue differences add up to 12 or
                    // less, e.g. differences 5, 4 and 3 match, 5, 5 and 3 do not.
                    if (std::abs(got.red() - want.red()) + std::abs(got.green() - want.green()) + std::abs(got.blue() - want.blue()) <= 12)
                        ++same;
                }
            // A cover counts as not shown when it drew nothing opaque or fewer than nine in ten of
            // its pixels match: with 1000 opaque pixels, 1000 * 9 / 10 = 900 must match.
            if (opaque == 0 || same < opaque * 9 / 10) missing.push_back(book.title);
        }
    }
    return missing;
}

std::string joined(const std::vector<std::string>& list) {
    // Puts each item on its own indented line and gives "" for an empty list, so a failed
    // comparison with "" prints the items readably.
    std::string out;
    for (const auto& s : list) out += "\n  " + s;
    return out;
}

}  // namespace

// A fresh world per test (the screen tests' fixture).
class DesktopHabits : public test::ScreenTest {};

// Collects unnamed buttons from each screen in turn, labelled with the screen, and fails once at
// the end with the whole list.
TEST_F(DesktopHabits, EveryVisibleButtonOnTheScreensHasAnAccessibleName) {
    std::vector<std::string> found;
    const auto check = [&](QWidget* window, const std::string& screen) {
        for (const auto& b : unnamedButtons(window)) found.push_back(screen + ": " + b);
    };
    {
        // The tour world lives in its own scope so it is torn down before the second world resets
        // the same shared services.
        HomeWorld w(true);
        check(&w.window, "home with the tour");
    }
    // Each later screen is opened, checked and closed in sequence on this one world, so a screen
    // left open would change what the next check sees.
    HomeWorld w(false);
    w.fillLibraryAndShowMiniPlayer();
    check(&w.window, "home");

    w.home->present(std::make_shared<SearchMainViewController>(), false);
    w.env.advance(3);
    check(&w.window, "search");
    w.home->dismiss(false);
    w.env.advance(1);

    auto settings = std::make_shared<SettingViewController>();
    w.nav->pushViewController(settings, false);
    w.env.advance(1);
    check(&w.window, "settings");
    w.nav->pushViewController(std::make_shared<LogoViewController>(), false);
    w.env.advance(1);
    check(&w.window, "app icons");
    // Replacing the stack with Home alone closes settings and the icon chooser in one step,
    // without animation.
    w.nav->setViewControllers({w.home}, false);
    w.env.advance(1);

    w.home->present(std::make_shared<NavigationController>(std::make_shared<LibraryViewController>()), false);
    w.env.advance(1);
    check(&w.window, "library");
    w.home->dismiss(false);
    w.env.advance(1);

    auto guide = std::make_shared<GuideViewController>();
    guide->setModalPresentationStyle(ModalPresentationStyle::pageSheet);
    w.home->present(guide, false);
    w.env.advance(1);
    check(&w.window, "guide");
    w.home->dismiss(false);
    w.env.advance(1);

    w.home->showNotificationPopup(NotificationPopupType::deleteBook);
    w.env.advance(1);
    check(&w.window, "popup");

    // Onboarding is pushed last and left open, since nothing is checked after it.
    auto onboarding = std::make_shared<OnboardingV1ViewController>();
    w.nav->pushViewController(onboarding, false);
    w.env.advance(1);
    check(&w.window, "onboarding");

    EXPECT_TRUE(found.empty()) << joined(found);
}

// Each part checks one layer type in turn, returning to Home between them, so each Escape has
// exactly one topmost layer to act on.
TEST_F(DesktopHabits, EscapeDoesWhatTheTopmostCloseOrBackButtonDoes) {
    HomeWorld w(false);

    // A pushed screen: its back button pops it.
    auto settings = std::make_shared<SettingViewController>();
    w.nav->pushViewController(settings, false);
    w.env.advance(1);
    ASSERT_EQ(w.nav->topViewController(), settings.get());
    w.escape();
    EXPECT_EQ(w.nav->topViewController(), w.home.get());

    // A sheet: its close button dismisses it.
    auto guide = std::make_shared<GuideViewController>();
    guide->setModalPresentationStyle(ModalPresentationStyle::pageSheet);
    w.home->present(guide, false);
    w.env.advance(1);
    ASSERT_EQ(w.home->presentedViewController(), guide.get());
    w.escape();
    EXPECT_EQ(w.home->presentedViewController(), nullptr);

    // A popup over a screen: as its Cancel, and only the popup goes; a second Escape on Home
    // (which has no close or back button) does nothing.
    int hides = 0;
    NotificationPopup* popup = w.home->notiPopup();
    w.home->showNotificationPopup(NotificationPopupType::deleteBook);
    // The replacement both counts and hides, so the later visibility checks still hold.
    popup->hidePopupAction = [&] {
        ++hides;
        popup->hide();
    };
    w.env.advance(1);
    ASSERT_TRUE(popup->isVisible());
    w.escape();
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(popup->isVisible());
    // With only Home left, this Escape must reach nothing: the count stays at 1 and the stack and
    // presentation are unchanged.
    w.escape();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(w.nav->topViewController(), w.home.get());
    EXPECT_EQ(w.home->presentedViewController(), nullptr);

    // A layer without a close button keeps Escape from the screens below it.
    auto lower = std::make_shared<SettingViewController>();
    w.nav->pushViewController(lower, false);
    w.env.advance(1);
    // A plain widget covering the pushed screen's whole view, marked as an Escape layer, stops
    // Escape from reaching the back button beneath it.
    auto* plain = new QWidget(lower->view());
    plain->setGeometry(lower->view()->rect());
    EscapeKey::markLayer(plain);
    plain->show();
    w.escape();
    EXPECT_EQ(w.nav->topViewController(), lower.get());
    // Nor does Escape reach a close button that something covers (a busy screen's layer).
    plain->setProperty("escapeLayer", false);
    w.escape();
    EXPECT_EQ(w.nav->topViewController(), lower.get()) << "covered by a plain view, the back button is out of reach";
    // Deleting the cover uncovers the back button, and the next Escape pops back to Home.
    delete plain;
    w.escape();
    EXPECT_EQ(w.nav->topViewController(), w.home.get());
}

// Measures the headline against its starting font size, then sets a short and a long headline,
// each fitted to the label's width with the bottom area laid out again.
TEST_F(DesktopHabits, TheOnboardingHeadlineKeepsToTwoLinesAboveThePageDots) {
    HomeWorld w(false);
    auto onboarding = std::make_shared<OnboardingV1ViewController>();
    w.nav->pushViewController(onboarding, false);
    w.env.advance(1);
    w.shot("Desktop-Onboarding");
    auto* title = dynamic_cast<ShrinkingTitleLabel*>(onboarding->mainTitleLabel());
    ASSERT_NE(title, nullptr);
    const int base = title->font().pixelSize();
    // Both helpers give y in window coordinates, so labels and page dots in different parents can
    // be compared.
    const auto bottomOf = [&](const QWidget* v) { return v->mapTo(&w.window, QPoint(0, v->height())).y(); };
    const auto topOf = [&](const QWidget* v) { return v->mapTo(&w.window, QPoint()).y(); };
    EXPECT_LE(bottomOf(onboarding->mainSubtitleLabel()), topOf(onboarding->pageControl()));

    struct Case {
        const char* headline;
        bool shrinks;
    };
    for (const Case& c : {Case{"Short headline", false},
                          Case{"Summaries of every book you can think of, written by AI in a minute, chapter by chapter, "
                               "with the key ideas of each",
                               true}}) {
        title->setText(c.headline);
        title->fitToWidth(title->width());
        layoutIfNeeded(onboarding->frameBottomView());
        const double line = QFontMetricsF(title->font()).lineSpacing();
        // Two lines at most: with a line spacing of 27.3 px the label may be up to ceil(54.6) = 55
        // px tall.
        EXPECT_LE(title->height(), std::ceil(2 * line)) << c.headline;
        // Only the long headline must drop below the starting size; the short one must keep it.
        EXPECT_EQ(title->font().pixelSize() < base, c.shrinks) << c.headline;
        EXPECT_LE(bottomOf(onboarding->mainSubtitleLabel()), topOf(onboarding->pageControl())) << c.headline;
    }
    w.shot("Desktop-Onboarding-long-headline");
}

// Three worlds in turn: the tour on a first run, an empty Home, and 25 books with the mini player;
// each of the first two is torn down at the end of its scope.
TEST_F(DesktopHabits, HomeKeepsItsTopRowsBelowTheStatusBarAndScrollsClearOfTheMiniPlayer) {
    {
        HomeWorld w(true);
        // Home's view starts right below the status bar.
        EXPECT_EQ(w.home->view()->mapTo(&w.window, QPoint()).y(), Window::statusBarHeight);
        // Children are drawn only inside their parent: nothing of the header may stick out of it.
        QWidget* header = w.home->headerView();
        // Only direct children are checked, since their geometry is in the header's own
        // coordinates and compares to its rect.
        for (QWidget* child : header->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->isVisibleTo(&w.window)) continue;
            EXPECT_TRUE(header->rect().contains(child->geometry()))
                << child->metaObject()->className() << " is cut: " << child->geometry().y();
        }
        w.shot("Desktop-Home-first-run-tour");
    }
    {
        HomeWorld w(false);
        w.shot("Desktop-Home-0-books");
    }
    HomeWorld w(false);
    w.fillLibraryAndShowMiniPlayer();
    MiniPlayerView* card = MiniPlayerManager::shared().miniMusicPlayerView();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->isVisible());
    w.shot("Desktop-Home-25-books-mini-player");

    // Scrolled to the end, the suggestions' last line lies above the mini player.
    QScrollBar* bar = w.home->scrollView()->verticalScrollBar();
    // Scrolled to the end, the last content is where the mini player could cover it.
    bar->setValue(bar->maximum());
    w.env.advance(0.1);
    const QWidget* strip = w.home->suggestBookView();
    const int stripBottom = strip->mapTo(&w.window, QPoint(0, strip->height())).y();
    const int cardTop = card->mapTo(&w.window, QPoint()).y();
    // The strip's bottom must not pass the card's top.
    EXPECT_LE(stripBottom, cardTop) << "the strip ends under the mini player";
    w.shot("Desktop-Home-25-books-mini-player-scrolled");

    // Search with its tags, under the same mini player.
    auto search = std::make_shared<SearchMainViewController>();
    // Search is presented full screen and must also start below the status bar.
    search->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    w.home->present(search, false);
    w.env.advance(3);
    EXPECT_EQ(search->view()->mapTo(&w.window, QPoint()).y(), Window::statusBarHeight);
    w.shot("Desktop-Search-tags");
    w.home->dismiss(false);
    w.env.advance(1);

    auto settings = std::make_shared<SettingViewController>();
    w.nav->pushViewController(settings, false);
    // Both screens are pushed before a single advance, so the shot shows the icon chooser on top.
    w.nav->pushViewController(std::make_shared<LogoViewController>(), false);
    w.env.advance(1);
    w.shot("Desktop-AppIconChooser");
}

TEST_F(DesktopHabits, HomeShowsThePlayingChaptersCardAgainWhenTheScreenOverItCloses) {
    // Plays a real chapter so the card shows and its play button has something to pause.
    HomeWorld w(false);
    w.playChapter();
    MiniPlayerView* card = MiniPlayerManager::shared().miniMusicPlayerView();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(w.seen(card)) << "Home shows the card";

    // The magnifier opens Search over Home, which stays in place underneath; × closes it.
    w.click(w.home->headerView()->moreButton());
    auto* search = w.presented<SearchMainViewController>();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(w.seen(card)) << "Search shows the card";
    w.click(search->screenHeader()->closeButton());
    ASSERT_EQ(w.home->presentedViewController(), nullptr);
    EXPECT_TRUE(w.seen(card)) << "back on Home after Search";
    // Back on Home the card must be inside Home's view, not only visible somewhere on top.
    EXPECT_TRUE(w.home->view()->isAncestorOf(card));
    w.shot("Desktop-Home-mini-player-after-search");

    // The library's overview hides the card; back in the library and the library closed, Home has it again.
    CoverViewController* overview = w.openOverviewFromTheLibrary();
    ASSERT_NE(overview, nullptr);
    EXPECT_FALSE(w.seen(card));
    auto* library = dynamic_cast<NavigationController*>(w.home->presentedViewController());
    ASSERT_NE(library, nullptr);
    w.click(overview->backButton());
    auto* libraryScreen = dynamic_cast<LibraryViewController*>(library->topViewController());
    ASSERT_NE(libraryScreen, nullptr);
    EXPECT_FALSE(w.seen(card));
    w.shot("Desktop-Library-after-the-overview");
    w.click(libraryScreen->headerView()->closeButton());
    ASSERT_EQ(w.home->presentedViewController(), nullptr);
    EXPECT_TRUE(w.seen(card)) << "back on Home after the library";
    w.shot("Desktop-Home-mini-player-after-library");

    // The card still works from Home: its button pauses the chapter.
    ASSERT_TRUE(AudioPlayerService::shared().isPlaying.value());
    w.click(card->playPauseButton());
    EXPECT_FALSE(AudioPlayerService::shared().isPlaying.value());
}

// Follows the tour's Search into a reader and its audio, then summarises two books of a typed
// search with chapter ends between, and finally checks every shelf cover with pixel comparison
// after Search closes and after two more chapter ends.
TEST_F(DesktopHabits, ANewcomersShelfShowsEveryCoverAfterTwoBooksSummarisedFromSearchWhileChaptersEnd) {
    // A newcomer's walk from a fresh data folder: the tour's Search covers Home and its book is summarised
    // and given speech; two books of a typed search are summarised one after the other while chapters
    // end (each end republishes the library); Search is closed and more chapters end. A person looks at
    // every screen on the way: each is rendered, and saved as a PNG.
    HomeWorld w(true);
    // Renders and saves the window, returning the image so covers can be checked in the very
    // pixels that were saved.
    const auto look = [&](const QString& name) {
        const QImage shot = test::renderShot(&w.window, colorCream());
        test::saveShot(shot, name);
        return shot;
    };
    // The suggestions are both stored and published, as a reply would do.
    UserDefaultService::shared().setSuggestionBook(suggestions(3));  // stored and published, as a reply is
    ModelManagerImpl::shared().suggestionBookPublisher.accept(suggestions(3));
    w.click(w.home->guideSearchButton());
    auto* search = w.presented<SearchMainViewController>();
    ASSERT_NE(search, nullptr);
    ASSERT_EQ(search->modalPresentationStyle(), ModalPresentationStyle::fullScreen);
    w.env.advance(2.1);
    w.click(search->guideCardButton());
    auto* tourOptions = dynamic_cast<OptionsModal*>(search->presentedViewController());
    ASSERT_NE(tourOptions, nullptr);
    w.click(tourOptions->guideButton());
    w.env.advance(4);
    auto* tourReader = dynamic_cast<DetailViewController*>(ViewController::topMost(search));
    ASSERT_NE(tourReader, nullptr);
    w.env.advance(2.5);
    ASSERT_NE(tourReader->guideToggle(), nullptr);
    w.click(tourReader->guideToggle()->listenIconBtn());
    ASSERT_NE(tourReader->guideAudioButton(), nullptr);
    w.click(tourReader->guideAudioButton());
    w.env.advance(4);
    look("Desktop-Newcomer-tour-reader");
    // Escape closes the tour's reader and returns to Search, which is still over Home.
    w.escape();
    ASSERT_EQ(ViewController::topMost(w.home.get()), search);

    // The player's end of a chapter of the book last opened: it moves on to the next chapter, which
    // stores the progress.
    auto& playlist = ChapterPlaylist::shared();
    // The ASSERTs inside return from this lambda only, not from the test; the check that the
    // library's shared copy of the book changed shows the library was republished.
    const auto chapterEnds = [&] {
        const std::string playing = playlist.idBook();
        const int from = playlist.currentIndex;
        const auto before = ModelManagerImpl::shared().libraryPublisher.value().findShared(playing);
        ASSERT_NE(before, nullptr);
        ASSERT_LT(from + 1, static_cast<int>(before->chapters.size()));
        AudioPlayerService::shared().audioPlayerDidFinishPlaying();
        w.env.advance(1);
        EXPECT_EQ(playlist.currentIndex, from + 1);
        EXPECT_NE(ModelManagerImpl::shared().libraryPublisher.value().findShared(playing), before) << "republished";
    };
    QLineEdit* field = search->searchView()->searchTextField();
    w.click(field);
    QTest::keyClicks(field, "habits");
    w.click(search->searchView()->searchButton());
    CollectionView* results = search->resultSearchView()->aiSearchView()->resultCollectionView();
    // Waits on real backend replies, so the results need real time as well as virtual time.
    ASSERT_TRUE(w.waitFor([&] { return results->numberOfItems() >= 2 && results->cellForItem(1); }));
    for (int pick = 0; pick < 2; ++pick) {
        SCOPED_TRACE(pick);
        // The result cell is scrolled into view because clicks land at window points.
        search->scrollView()->ensureWidgetVisible(results->cellForItem(pick));
        w.env.advance(0.1);
        w.click(results->cellForItem(pick));
        auto* options = dynamic_cast<OptionsModal*>(search->presentedViewController());
        ASSERT_NE(options, nullptr);
        w.click(options->nextButton());
        ASSERT_TRUE(w.waitFor([&] { return dynamic_cast<DetailViewController*>(ViewController::topMost(search)) != nullptr; }));
        w.env.advance(1);
        // A chapter ends meanwhile; the player opens the next one when it has no speech yet.
        chapterEnds();
        look(QString("Desktop-Newcomer-reader-after-summary-%1").arg(pick + 1));
        // Up to three close clicks unwind any readers stacked on Search; the loop stops as soon as
        // Search itself is on top.
        for (int open = 0; open < 3; ++open) {
            auto* reader = dynamic_cast<DetailViewController*>(ViewController::topMost(search));
            if (!reader) break;
            w.click(reader->screenHeaderDetail()->closeButton());
        }
        ASSERT_EQ(ViewController::topMost(w.home.get()), search);
        look(QString("Desktop-Newcomer-search-after-summary-%1").arg(pick + 1));
    }
    // Three books: the tour's book and the two picked from the results.
    ASSERT_EQ(ModelManagerImpl::shared().libraryPublisher.value().size(), 3u);
    w.click(search->screenHeader()->closeButton());
    ASSERT_EQ(w.home->presentedViewController(), nullptr);

    const auto expectEveryCover = [&](const QString& name) {
        // An empty list gives "", so a failure prints every missing cover under the shot's name.
        EXPECT_EQ(joined(coversNotShown(look(name), &w.window, *w.home)), "") << name.toStdString();
    };
    expectEveryCover("Desktop-Newcomer-shelf-after-search");
    for (int more = 1; more <= 2; ++more) {
        chapterEnds();
        expectEveryCover(QString("Desktop-Newcomer-shelf-after-chapter-end-%1").arg(more));
    }
}

// Opens the overview from the shelf and from the library, and Search from the magnifier and from
// the tour, then compares where each pair places the view and its two top controls.
TEST_F(DesktopHabits, EachScreenSitsAtTheSamePlaceWhicheverRouteOpenedIt) {
    struct Placed {
        QRect view, first, second;  // the screen's view and its two top controls, in the window
    };
    // Filled inside the scoped worlds and compared after them; Case below holds references to
    // these, which stay valid because they outlive the loop.
    Placed shelfOverview, libraryOverview, magnifierSearch, tourSearch;
    const auto overviewPlace = [](HomeWorld& w, CoverViewController& o) {
        return Placed{w.placed(o.view()), w.placed(o.backButton()), w.placed(o.coverBookButton())};
    };
    const auto searchPlace = [](HomeWorld& w, SearchMainViewController& s) {
        return Placed{w.placed(s.view()), w.placed(s.searchView()->searchTextField()),
                      w.placed(s.screenHeader()->closeButton())};
    };
    {
        HomeWorld w(false);
        ModelManagerImpl::shared().libraryPublisher.accept(books(3));
        w.env.advance(0.1);
        // The shelf's first book pushes its overview on Home's navigation.
        auto* plank = dynamic_cast<BookInShelfCell*>(w.home->bookShelfView()->bookCollectionView()->cellForItem(0));
        ASSERT_NE(plank, nullptr);
        // The shelf's first plank and the item at index 1 in it open the overview on Home's
        // navigation.
        w.click(plank->bookCollectionView()->cellForItem(1));
        auto* fromShelf = dynamic_cast<CoverViewController*>(w.nav->topViewController());
        ASSERT_NE(fromShelf, nullptr);
        shelfOverview = overviewPlace(w, *fromShelf);
        w.shot("Desktop-Overview-from-the-shelf");
        w.click(fromShelf->backButton());
        ASSERT_EQ(w.nav->topViewController(), w.home.get());

        CoverViewController* fromLibrary = w.openOverviewFromTheLibrary();
        ASSERT_NE(fromLibrary, nullptr);
        libraryOverview = overviewPlace(w, *fromLibrary);
        w.shot("Desktop-Overview-from-the-library");
        // The library is presented over Home, so dismissing it closes the library and its overview
        // together.
        w.home->dismiss(false);
        w.env.advance(1);

        w.click(w.home->headerView()->moreButton());
        auto* search = w.presented<SearchMainViewController>();
        ASSERT_NE(search, nullptr);
        magnifierSearch = searchPlace(w, *search);
        w.shot("Desktop-Search-from-the-magnifier");
    }
    {
        // A tour world, built after the first is gone, reaches Search from the guide's button.
        HomeWorld w(true);
        w.click(w.home->guideSearchButton());
        auto* search = w.presented<SearchMainViewController>();
        ASSERT_NE(search, nullptr);
        tourSearch = searchPlace(w, *search);
        w.shot("Desktop-Search-from-the-tour");
    }
    struct Case {
        const char* screen;
        const Placed& one;
        const Placed& other;
    };
    // Rects are compared as "x,y wxh" strings, so a failure prints both placements readably.
    const auto text = [](const QRect& r) {
        return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    for (const Case& c :
         {Case{"overview", shelfOverview, libraryOverview}, Case{"search", magnifierSearch, tourSearch}}) {
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(text(c.one.view), text(c.other.view));
        EXPECT_EQ(text(c.one.first), text(c.other.first));
        EXPECT_EQ(text(c.one.second), text(c.other.second));
        // The status bar stays above the screen on every route.
        EXPECT_EQ(c.one.view.top(), Window::statusBarHeight);
        EXPECT_EQ(c.other.view.top(), Window::statusBarHeight);
    }
}
