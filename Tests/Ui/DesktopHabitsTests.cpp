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
#include "Views/Guide/GuideViewController.h"
#include "Views/Home/BookInShelfCell.h"
#include "Views/Home/BookShelfView.h"
#include "Views/Home/HomeHeader.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Home/SuggestHomeView.h"
#include "Views/Library/LibraryView.h"
#include "Views/Library/LibraryViewController.h"
#include "Views/Onboarding/OnboardingV1ViewController.h"
#include "Views/Overview/CoverViewController.h"
#include "Views/Search/NewSearchView.h"
#include "Views/Search/SearchMainViewController.h"
#include "Views/Settings/LogoViewController.h"
#include "Views/Settings/SettingViewController.h"

using namespace vireloom;

namespace {

std::vector<BookModel> books(int n) {
    return test::numberedBooks(n, [](int i) {
        return test::BookBuilder("b" + std::to_string(i))
            .title("A book with a longer title number " + std::to_string(i))
            .author("Author " + std::to_string(i))
            .thumb(test::sampleCover(i))
            .chapter(test::ChapterBuilder("c1").title("Chapter one"));
    });
}

std::vector<BookSearchModel> suggestions(int n) {
    std::vector<BookSearchModel> out;
    for (int i = 0; i < n; ++i)
        out.push_back({"Suggested idea " + std::to_string(i), "", "Writer " + std::to_string(i), {"One"}});
    return out;
}

// Home in its navigation, in the app's window, with the bundled remote configuration.
struct HomeWorld {
    test::TestEnvironment env;
    DevBackend backend;  // the search screen asks for its token here, never outside
    test::CountingInterstitials interstitials;
    Window window;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<HomeViewController> home;

    explicit HomeWorld(bool tour) {
        AnimatedValue::setFramesEnabled(false);
        EXPECT_TRUE(backend.start());
        backend.setRequireToken(false);
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        StoreReview::resetForTesting();
        InterstitialAdService::setSharedForTesting(&interstitials);
        UserDefaultService::resetSharedForTesting().setIsShowGuide(tour);
        EXPECT_TRUE(test::startStoresWithRemoteConfig(env, test::bundledRemoteConfig()));
        ModelManagerImpl::shared().suggestionBookPublisher.accept({});
        home = std::make_shared<HomeViewController>();
        nav = std::make_shared<NavigationController>(home);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        QApplication::setActiveWindow(&window);
        env.advance(1);
    }
    ~HomeWorld() {
        MiniPlayerManager::shared().stopMiniPlayer();
        window.setRootViewController(nullptr);
        InterstitialAdService::setSharedForTesting(nullptr);
    }
    void escape() {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&window),
                        Qt::Key_Escape);
        env.advance(1);
    }
    // 25 books, five suggestions and the mini player of the first book.
    void fillLibraryAndShowMiniPlayer() {
        ModelManagerImpl::shared().libraryPublisher.accept(books(25));
        ModelManagerImpl::shared().suggestionBookPublisher.accept(suggestions(5));
        auto& player = MiniPlayerManager::shared();
        ChapterPlaylist::shared().playlist = books(1).front().chapters;
        ChapterPlaylist::shared().setIdBook("b1");
        player.showMiniPlayer();
        player.setMiniPlayerHidden(false);
        env.advance(1);
    }
    QString shot(const QString& name) { return test::saveGalleryShot(&window, name, colorCream()); }
    // A person's click where `widget` shows in the window, on whatever lies there.
    void click(QWidget* widget) {
        test::clickAt(&window, widget->mapTo(&window, widget->rect().center()));
        env.advance(1);
    }
    // Whether a person sees `widget`: what the window has at its centre is it or lies inside it.
    bool seen(QWidget* widget) {
        if (!widget || !widget->isVisible()) return false;
        QWidget* at = window.childAt(widget->mapTo(&window, widget->rect().center()));
        return at && (at == widget || widget->isAncestorOf(at));
    }
    // Where a person finds `widget` in the window.
    QRect placed(const QWidget* widget) const { return QRect(widget->mapTo(&window, QPoint()), widget->size()); }
    // A chapter with its recording, loaded and playing as the listen screen starts it.
    void playChapter() {
        ModelManagerImpl::shared().addBookToLibrary(
            test::BookBuilder("played").title("The Quiet Sea").author("Mara Lind").thumb(test::sampleCover(3))
                .chapter(test::ChapterBuilder("c0").title("Tide").done().audio(test::saveSampleAudio("played_c0", 0))));
        auto& playlist = ChapterPlaylist::shared();
        playlist.playlist = ModelManagerImpl::shared().libraryPublisher.value().findShared("played")->chapters;
        playlist.currentIndex = 0;
        playlist.setIdBook("played");
        playlist.playCurrentChapter(true);
        env.advance(1);
    }
    template <class Screen>
    Screen* presented() {
        return dynamic_cast<Screen*>(home->presentedViewController());
    }
    // View all, then the library's first book.
    CoverViewController* openOverviewFromTheLibrary() {
        home->scrollView()->ensureWidgetVisible(home->viewAllButton());
        env.advance(0.1);
        click(home->viewAllButton());
        auto* library = dynamic_cast<NavigationController*>(home->presentedViewController());
        if (!library || !dynamic_cast<LibraryViewController*>(library->topViewController())) return nullptr;
        auto* grid = static_cast<LibraryViewController*>(library->topViewController())->libraryView();
        click(grid->libraryCollectionView()->cellForItem(0));
        return dynamic_cast<CoverViewController*>(library->topViewController());
    }
};

// Buttons a person can see that say nothing to a screen reader: no text, no accessible name.
std::vector<std::string> unnamedButtons(QWidget* window) {
    std::vector<std::string> out;
    for (auto* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(window) || button->size().isEmpty()) continue;
        if (!button->text().trimmed().isEmpty() || !button->accessibleName().trimmed().isEmpty()) continue;
        QString path = button->metaObject()->className();
        for (QWidget* p = button->parentWidget(); p && p != window; p = p->parentWidget())
            path = QString(p->metaObject()->className()) + "/" + path;
        out.push_back(path.toStdString());
    }
    return out;
}

std::string joined(const std::vector<std::string>& list) {
    std::string out;
    for (const auto& s : list) out += "\n  " + s;
    return out;
}

}  // namespace

// A fresh world per test (the screen tests' fixture).
class DesktopHabits : public test::ScreenTest {};

TEST_F(DesktopHabits, EveryVisibleButtonOnTheScreensHasAnAccessibleName) {
    std::vector<std::string> found;
    const auto check = [&](QWidget* window, const std::string& screen) {
        for (const auto& b : unnamedButtons(window)) found.push_back(screen + ": " + b);
    };
    {
        HomeWorld w(true);
        check(&w.window, "home with the tour");
    }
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

    auto onboarding = std::make_shared<OnboardingV1ViewController>();
    w.nav->pushViewController(onboarding, false);
    w.env.advance(1);
    check(&w.window, "onboarding");

    EXPECT_TRUE(found.empty()) << joined(found);
}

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
    popup->hidePopupAction = [&] {
        ++hides;
        popup->hide();
    };
    w.env.advance(1);
    ASSERT_TRUE(popup->isVisible());
    w.escape();
    EXPECT_EQ(hides, 1);
    EXPECT_FALSE(popup->isVisible());
    w.escape();
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(w.nav->topViewController(), w.home.get());
    EXPECT_EQ(w.home->presentedViewController(), nullptr);

    // A layer without a close button keeps Escape from the screens below it.
    auto lower = std::make_shared<SettingViewController>();
    w.nav->pushViewController(lower, false);
    w.env.advance(1);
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
    delete plain;
    w.escape();
    EXPECT_EQ(w.nav->topViewController(), w.home.get());
}

TEST_F(DesktopHabits, TheOnboardingHeadlineKeepsToTwoLinesAboveThePageDots) {
    HomeWorld w(false);
    auto onboarding = std::make_shared<OnboardingV1ViewController>();
    w.nav->pushViewController(onboarding, false);
    w.env.advance(1);
    w.shot("Desktop-Onboarding");
    auto* title = dynamic_cast<ShrinkingTitleLabel*>(onboarding->mainTitleLabel());
    ASSERT_NE(title, nullptr);
    const int base = title->font().pixelSize();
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
        EXPECT_LE(title->height(), std::ceil(2 * line)) << c.headline;
        EXPECT_EQ(title->font().pixelSize() < base, c.shrinks) << c.headline;
        EXPECT_LE(bottomOf(onboarding->mainSubtitleLabel()), topOf(onboarding->pageControl())) << c.headline;
    }
    w.shot("Desktop-Onboarding-long-headline");
}

TEST_F(DesktopHabits, HomeKeepsItsTopRowsBelowTheStatusBarAndScrollsClearOfTheMiniPlayer) {
    {
        HomeWorld w(true);
        EXPECT_EQ(w.home->view()->mapTo(&w.window, QPoint()).y(), Window::statusBarHeight);
        // Children are drawn only inside their parent: nothing of the header may stick out of it.
        QWidget* header = w.home->headerView();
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
    bar->setValue(bar->maximum());
    w.env.advance(0.1);
    const QWidget* strip = w.home->suggestBookView();
    const int stripBottom = strip->mapTo(&w.window, QPoint(0, strip->height())).y();
    const int cardTop = card->mapTo(&w.window, QPoint()).y();
    EXPECT_LE(stripBottom, cardTop) << "the strip ends under the mini player";
    w.shot("Desktop-Home-25-books-mini-player-scrolled");

    // Search with its tags, under the same mini player.
    auto search = std::make_shared<SearchMainViewController>();
    search->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    w.home->present(search, false);
    w.env.advance(3);
    EXPECT_EQ(search->view()->mapTo(&w.window, QPoint()).y(), Window::statusBarHeight);
    w.shot("Desktop-Search-tags");
    w.home->dismiss(false);
    w.env.advance(1);

    auto settings = std::make_shared<SettingViewController>();
    w.nav->pushViewController(settings, false);
    w.nav->pushViewController(std::make_shared<LogoViewController>(), false);
    w.env.advance(1);
    w.shot("Desktop-AppIconChooser");
}

TEST_F(DesktopHabits, HomeShowsThePlayingChaptersCardAgainWhenTheScreenOverItCloses) {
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

TEST_F(DesktopHabits, EachScreenSitsAtTheSamePlaceWhicheverRouteOpenedIt) {
    struct Placed {
        QRect view, first, second;  // the screen's view and its two top controls, in the window
    };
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
        w.home->dismiss(false);
        w.env.advance(1);

        w.click(w.home->headerView()->moreButton());
        auto* search = w.presented<SearchMainViewController>();
        ASSERT_NE(search, nullptr);
        magnifierSearch = searchPlace(w, *search);
        w.shot("Desktop-Search-from-the-magnifier");
    }
    {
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
