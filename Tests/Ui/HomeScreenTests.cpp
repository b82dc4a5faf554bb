#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "Ads/InterstitialAdService.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Desktop/StoreReview.h"
#include "Extensions/Palette.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/FrozenBackdrop.h"
#include "Framework/NavigationController.h"
#include "Framework/PresentationContainer.h"
#include "Framework/ScrollingRoot.h"
#include "Framework/Window.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Platform/ScreenMetrics.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/HeldQueue.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/FileOpenWatch.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/ScreenTestSupport.h"
#include "Views/Home/AddBookCell.h"
#include "Views/Home/BookHomeCell.h"
#include "Views/Home/BookInShelfCell.h"
#include "Views/Home/BookShelfView.h"
#include "Views/Home/HomeHeader.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Home/SuggestHomeView.h"
#include "Views/Library/LibraryViewController.h"
#include "Views/Search/SearchMainViewController.h"
#include "Views/Settings/SettingViewController.h"
#include "Views/Summarize/Options/OptionsModal.h"
#include "Views/Summarize/SummarizingViewController.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

BookModel book(int i, const std::string& thumb = "book_sample_3") {
    return test::BookBuilder("b" + std::to_string(i))
        .title("Book number " + std::to_string(i))
        .author("Author " + std::to_string(i))
        .thumb(thumb);
}

std::vector<BookModel> books(int n) {
    return test::numberedBooks(n, [](int i) { return book(i, test::sampleCover(i)); });
}

std::vector<BookSearchModel> suggestions(int n) {
    std::vector<BookSearchModel> out;
    for (int i = 0; i < n; ++i) out.push_back({"Idea " + std::to_string(i), "", "Writer " + std::to_string(i), {"One"}});
    return out;
}

struct Fixture {
    test::TestEnvironment env;
    test::CountingInterstitials interstitials;
    Window window;
    std::shared_ptr<NavigationController> nav;
    std::shared_ptr<HomeViewController> home;

    // `beforeHome` runs once the stores have started, before Home is made.
    explicit Fixture(bool showGuide = false, const std::string& remote = "{}", const std::function<void()>& beforeHome = {}) {
        InterstitialAdService::setSharedForTesting(&interstitials);
        UserDefaultService::shared().setIsShowGuide(showGuide);
        EXPECT_TRUE(test::startStoresWithRemoteConfig(env, remote));
        if (beforeHome) beforeHome();
        store().suggestionBookPublisher.accept({});
        home = std::make_shared<HomeViewController>();
        nav = std::make_shared<NavigationController>(home);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        env.advance(1);
    }
    ~Fixture() {
        window.setRootViewController(nullptr);
    }
    static ModelManagerImpl& store() { return ModelManagerImpl::shared(); }
    void tap(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        env.advance(0.4);
    }
    // Covers another screen over Home and closes it again: one more appearance.
    void appearAgain() {
        nav->pushViewController(std::make_shared<ViewController>(), false);
        env.advance(1);
        nav->popViewController(false);
        env.advance(0.1);
    }
};

// Counts the paint events of the widgets it watches.
struct PaintCounter : QObject {
    std::map<QObject*, int> paints;
    std::map<QObject*, QRegion> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints[watched];
            painted[watched] += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

// Moves the clock in steps, painting after each what the event loop would paint next: the
// regions marked dirty.
void advancePainting(test::TestEnvironment& env, double seconds, double step = 0.1) {
    for (double done = 0; done < seconds - 1e-9; done += step) {
        env.advance(std::min(step, seconds - done));
        QCoreApplication::processEvents();
    }
}

BookInShelfCell* plank(BookShelfView* shelf, int i) {
    return dynamic_cast<BookInShelfCell*>(shelf->bookCollectionView()->cellForItem(i));
}

}  // namespace

TEST(HomeScreen, TheFirstAppearanceStampsTheAdClockAndOnlyLaterAppearancesAskForAnInterstitial) {
    {
        Fixture f;
        EXPECT_EQ(UserDefaultService::shared().adsConfig().interstitialLastTime, 1'700'000'000);
        EXPECT_TRUE(f.home->isCanShowInter());
        f.env.advance(1);
        EXPECT_EQ(f.interstitials.requests, 0);

        f.appearAgain();
        EXPECT_EQ(f.interstitials.requests, 0) << "asked 0.5 s after the appearance";
        f.env.advance(0.5);
        EXPECT_EQ(f.interstitials.requests, 1);
        EXPECT_EQ(UserDefaultService::shared().adsConfig().interstitialLastTime, 1'700'000'000);

        // A new Home (the go-home road) starts over: no request on its first appearance.
        f.home->goHome(true);
        f.env.advance(1);
        ASSERT_NE(dynamic_cast<HomeViewController*>(f.nav->topViewController()), f.home.get());
        EXPECT_EQ(f.interstitials.requests, 1);
    }
    {
        // A stored time stays as it is.
        test::TestEnvironment env;
        UserDefaultService::shared().setAdsConfig(AdsModel{42});
        auto home = std::make_shared<HomeViewController>();
        Window window;
        window.setRootViewController(std::make_shared<NavigationController>(home));
        window.makeKeyAndVisible();
        env.advance(1);
        EXPECT_EQ(UserDefaultService::shared().adsConfig().interstitialLastTime, 42);
        window.setRootViewController(nullptr);
    }
}

TEST(HomeScreen, TheGuideOverlayIsBuiltOncePerHomeAndOpensTheTourSearch) {
    Fixture f(true);
    QWidget* overlay = f.home->guideBgView();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->geometry(), f.home->view()->rect()) << "covers the header too";
    const QWidget* search = f.home->headerView()->moreButton();
    EXPECT_EQ(f.home->guideSearchButton()->geometry(), QRect(search->mapTo(f.home->view(), QPoint()), search->size()));
    test::saveGalleryShot(&f.window, "Home-guide", colorCream());

    // Nothing below the overlay takes a tap: the highlighted button is what lies under the finger.
    QWidget* hit = f.home->view()->childAt(f.home->guideSearchButton()->geometry().center());
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == f.home->guideSearchButton() || f.home->guideSearchButton()->isAncestorOf(hit));
    EXPECT_TRUE(overlay->isAncestorOf(f.home->view()->childAt(QPoint(200, 400))));

    f.tap(f.home->guideSearchButton());
    EXPECT_EQ(f.home->guideBgView(), overlay) << "keeps its value";
    EXPECT_EQ(overlay->parentWidget(), nullptr) << "off the screen";

    f.appearAgain();
    EXPECT_EQ(f.home->guideBgView(), overlay) << "never built twice";
    EXPECT_EQ(overlay->parentWidget(), nullptr);

    // With the tour over no overlay is built.
    UserDefaultService::shared().setIsShowGuide(false);
    f.home->goHome(true);
    f.env.advance(1);
    auto* next = dynamic_cast<HomeViewController*>(f.nav->topViewController());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->guideBgView(), nullptr);
}

TEST(HomeScreen, TheTourLeadsFromTheHighlightedSearchThroughTheReplayToTheExampleBookOptions) {
    Fixture f(true);
    // Stored and published, as a suggestion reply is.
    UserDefaultService::shared().setSuggestionBook(suggestions(3));
    Fixture::store().suggestionBookPublisher.accept(suggestions(3));
    f.tap(f.home->guideSearchButton());
    auto* search = dynamic_cast<SearchMainViewController*>(f.home->presentedViewController());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->modalPresentationStyle(), ModalPresentationStyle::fullScreen);
    EXPECT_EQ(search->selectIndex, (CategoryIndexPath{0, 0}));
    EXPECT_EQ(search->cateSearch, "Personal Development");
    EXPECT_EQ(search->delegate.get(), static_cast<SearchMainDelegate*>(f.home.get()));

    f.env.advance(2.1);
    EXPECT_EQ(Fixture::store().searchResultPublisher.value(), suggestions(3));
    ASSERT_NE(search->guideBgView(), nullptr);
    EXPECT_TRUE(search->guideBgView()->isVisible());
    f.tap(search->guideCardButton());
    auto* modal = dynamic_cast<OptionsModal*>(search->presentedViewController());
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->bookSearch->title, "Atomic Habits");
    EXPECT_EQ(modal->cover, "book_sample_7");
}

TEST(HomeScreen, TheShelfShowsTheLibraryBehindTheAddBookItemAndReportsTaps) {
    Fixture f;
    BookShelfView* shelf = f.home->bookShelfView();
    EXPECT_EQ(shelf->bookCollectionView()->numberOfItems(), 1) << "an empty library keeps the add-book plank";
    ASSERT_NE(plank(shelf, 0), nullptr);
    EXPECT_NE(dynamic_cast<AddBookCell*>(plank(shelf, 0)->bookCollectionView()->cellForItem(0)), nullptr);

    f.store().libraryPublisher.accept(books(3));
    f.env.advance(0);
    ASSERT_EQ(shelf->bookCollectionView()->numberOfItems(), 2);
    auto* second = plank(shelf, 1);
    ASSERT_NE(second, nullptr);
    auto* oldest = dynamic_cast<BookHomeCell*>(second->bookCollectionView()->cellForItem(0));
    ASSERT_NE(oldest, nullptr);
    EXPECT_EQ(oldest->titleLabel()->text(), "Book number 3");
    EXPECT_EQ(oldest->authorLabel()->text(), "Author 3");

    std::vector<std::string> tapped;
    int adds = 0;
    shelf->tapItemAction = [&](const BookModel& b) { tapped.push_back(b.id); };
    shelf->tapAddBookAction = [&] { ++adds; };
    plank(shelf, 0)->bookCollectionView()->tapItem(0);
    plank(shelf, 0)->bookCollectionView()->tapItem(2);
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(tapped, std::vector<std::string>{"b2"});

    // Twelve books need a fifth plank that scrolls inside the fixed shelf.
    f.store().libraryPublisher.accept(books(12));
    f.env.advance(0);
    EXPECT_EQ(shelf->bookCollectionView()->numberOfItems(), 5);
    EXPECT_EQ(shelf->size(), QSize(257, 513));

    // A cover name without a picture leaves the cover blank, title and author still shown.
    BookHomeCell cell;
    cell.configureBook(book(9, "no_such_cover"), "no_such_cover");
    EXPECT_FALSE(cell.bgSeletedView()->image().has_value());
    EXPECT_EQ(cell.titleLabel()->text(), "Book number 9");
}

// A large library's books, arriving while the shelf shows, are put up a plank per pass of the main
// loop, so no pass makes every plank's cells and covers: the planks in sight one at a time, those below
// them (shown only by the shelf's scrolling) with the last. A probe queued behind each pass reads the
// planks that pass left.
TEST(HomeScreen, ALibraryArrivingWhileTheShelfShowsIsPutUpAPlankPerPass) {
    Fixture f;
    BookShelfView* shelf = f.home->bookShelfView();
    ASSERT_TRUE(shelf->isVisible());
    CollectionView* planks = shelf->bookCollectionView();
    ASSERT_EQ(planks->numberOfItems(), 1);
    std::vector<int> seen;
    std::function<void()> probe = [&] {
        seen.push_back(planks->numberOfItems());
        if (planks->numberOfItems() < 14 && seen.size() < 20) sharedSchedulers().main->schedule(probe);
    };
    // The add-book item and 40 books: 14 planks, 5 in sight. (Published on the main thread, the books
    // reach the shelf at once, in this pass.)
    f.store().libraryPublisher.accept(books(40));
    seen.push_back(planks->numberOfItems());
    sharedSchedulers().main->schedule(probe);
    f.env.advance(0);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 14}));
    for (int i = 0; i < 3; ++i) {
        auto* cell = dynamic_cast<BookHomeCell*>(plank(shelf, 4)->bookCollectionView()->cellForItem(i));
        ASSERT_NE(cell, nullptr) << "the fifth plank's item " << i;
        EXPECT_EQ(cell->titleLabel()->text(), QString("Book number %1").arg(12 + i));
    }
    // A book more while it shows comes in the same pass.
    f.store().libraryPublisher.accept(books(43));
    EXPECT_EQ(planks->numberOfItems(), 15);
}

// A large library loads for seconds after the start. Meanwhile the shelf shows the add-book item and,
// where the books will stand, that the library is loading; then the books, and the sign is gone.
TEST(HomeScreen, TheShelfSaysTheLibraryIsLoadingWhereItsBooksWillBeUntilTheyAreIn) {
    std::optional<test::HeldQueue> reading;
    Fixture f(false, "{}", [&] {
        ASSERT_TRUE(UserDefaultService::shared().setLibrary(books(5)));
        // A new state store, its load held on the store's reading queue as behind a large library.
        reading.emplace(sharedSchedulers().storeReader);
        ModelManagerImpl::resetSharedForTesting();
    });
    BookShelfView* shelf = f.home->bookShelfView();
    f.env.advance(1);
    // What a person sees on the shelf: the words shown on it, and a spinner turning.
    auto shownWords = [&] {
        QStringList words;
        for (QLabel* label : shelf->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty()) words << label->text();
        return words;
    };
    auto spinning = [&] {
        for (ActivityIndicator* spinner : shelf->findChildren<ActivityIndicator*>())
            if (spinner->isVisible() && spinner->isAnimating()) return true;
        return false;
    };
    ASSERT_EQ(shelf->bookCollectionView()->numberOfItems(), 1);
    EXPECT_EQ(plank(shelf, 0)->bookCollectionView()->numberOfItems(), 1) << "a book is on the shelf";
    ASSERT_TRUE(shownWords().contains("Loading your library\u2026")) << shownWords().join(", ").toStdString();
    EXPECT_TRUE(spinning());
    // In the first plank, beside the add-book item: where the books will stand.
    auto placeOf = [&](QWidget* w) { return QRect(w->mapTo(shelf, QPoint(0, 0)), w->size()); };
    QLabel* words = nullptr;
    for (QLabel* label : shelf->findChildren<QLabel*>())
        if (label->isVisible() && label->text() == "Loading your library\u2026") words = label;
    const QRect said = placeOf(words);
    const QRect addBook = placeOf(plank(shelf, 0)->bookCollectionView()->cellForItem(0));
    EXPECT_GT(said.left(), addBook.right());
    EXPECT_GE(said.top(), addBook.top());
    EXPECT_LE(said.bottom(), addBook.bottom());
    EXPECT_LE(said.right(), placeOf(plank(shelf, 0)).right());
    test::saveGalleryShot(&f.window, "Home-library-loading", colorCream());

    reading->release();
    ASSERT_TRUE(f.env.runUntil([&] { return shelf->bookCollectionView()->numberOfItems() == 2; }));
    f.env.advance(0);
    EXPECT_EQ(plank(shelf, 0)->bookCollectionView()->numberOfItems(), 3);
    EXPECT_FALSE(shownWords().contains("Loading your library\u2026")) << shownWords().join(", ").toStdString();
    EXPECT_FALSE(spinning());
    EXPECT_FALSE(reading->timedOut());
}

TEST(HomeScreen, SuggestionsSpinUntilAListArrivesAndHandTheirCoverToTheOptionsModal) {
    Fixture f;
    SuggestHomeView* strip = f.home->suggestBookView();
    EXPECT_EQ(strip->titleLabel()->text(), "Book Suggestion");
    EXPECT_TRUE(strip->loadingView()->isVisible());
    EXPECT_EQ(strip->sectionCollectionView()->numberOfItems(), 0);

    f.store().suggestionBookPublisher.accept(suggestions(15));
    f.env.advance(0);
    EXPECT_FALSE(strip->loadingView()->isVisible());
    EXPECT_EQ(strip->sectionCollectionView()->numberOfItems(), 15);

    std::vector<std::pair<std::string, QString>> handed;
    strip->actionSelectBook = [&](const BookSearchModel& b, const QString& cover) { handed.emplace_back(b.title, cover); };
    for (int i : {1, 13, 14}) strip->sectionCollectionView()->tapItem(i);
    EXPECT_EQ(handed, (std::vector<std::pair<std::string, QString>>{
                          {"Idea 1", "book_sample_2"}, {"Idea 13", "book_sample_1"}, {"Idea 14", "book_sample_2"}}));

    // An empty list later changes nothing but the title.
    strip->setSuggestedBooks("Later", {});
    EXPECT_EQ(strip->bookSearchs().size(), 15u);
    EXPECT_FALSE(strip->loadingView()->isVisible());

    // Home opens the options modal for a suggestion and, once the book is made, summarises it.
    f.home->openSuggestedBook(suggestions(3)[2], "book_sample_3");
    f.env.advance(1);
    auto* modal = dynamic_cast<OptionsModal*>(f.home->presentedViewController());
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->bookSearch->title, "Idea 2");
    EXPECT_EQ(modal->cover, "book_sample_3");
    EXPECT_EQ(modal->delegate.get(), static_cast<OptionsModalDelegate*>(f.home.get()));
    // The modal is gone once dismissed: nothing of it is touched after that.
    modal->delegate.reset();
    modal->dismiss(false);
    f.env.advance(1);

    f.home->optionsModalDidCreateBook(book(1), true);
    f.env.advance(1);
    auto* summarizing = dynamic_cast<SummarizingViewController*>(f.home->presentedViewController());
    ASSERT_NE(summarizing, nullptr);
    EXPECT_EQ(summarizing->modalPresentationStyle(), ModalPresentationStyle::fullScreen);
    summarizing->dismiss(false);
    f.env.advance(1);
}

TEST(HomeScreen, HeaderTapsReachOnlyTheirActions) {
    Fixture f;
    HomeHeader* header = f.home->headerView();
    std::vector<std::string> calls;
    header->onOpenExploreAction = [&] { calls.push_back("explore"); };
    header->onOpenSettingAction = [&] { calls.push_back("setting"); };
    header->onOpenGuideAction = [&] { calls.push_back("guide"); };

    f.tap(header->moreButton());
    f.tap(header->settingButton());
    // Anywhere on the app name opens the guide, over the info icon too; the info icon outside the
    // name's frame does nothing.
    const QRect name = header->nameAppImageView()->geometry();
    const QRect info = header->guideImage()->geometry();
    for (QPoint spot : {name.topLeft() + QPoint(3, 3), QPoint(info.center().x(), name.top() + 3)}) {
        ASSERT_EQ(header->childAt(spot), header->guideButton());
        f.tap(header->childAt(spot));
    }
    ASSERT_LT(info.top(), name.top());
    EXPECT_EQ(header->childAt(QPoint(info.center().x(), name.top() - 1)), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"explore", "setting", "guide", "guide"}));

    // With no actions set, taps do nothing.
    header->onOpenExploreAction = nullptr;
    f.tap(header->moreButton());
    EXPECT_EQ(calls.size(), 4u);
}

TEST(HomeScreen, TheReviewRequestComesOncePerInstallationWhileTheSwitchIsOn) {
    Fixture f(false, R"({"rating_configs": {"home": {"enable": true}, "call_api": {"enable": false, "count": 0}}})");
    EXPECT_EQ(StoreReview::requestCount(), 1) << "0.7 s after set-up";
    EXPECT_FALSE(UserDefaultService::shared().ratingConfig().isFirstHome);

    f.home->goHome(true);
    f.env.advance(1);
    EXPECT_EQ(StoreReview::requestCount(), 1) << "a later Home does not ask again";

    // Without a window nothing is asked.
    StoreReview::requestReview(nullptr);
    EXPECT_EQ(StoreReview::requestCount(), 1);
}

TEST(HomeScreen, TheViewAllButtonOpensTheLibraryInItsOwnNavigation) {
    Fixture f;
    f.store().libraryPublisher.accept(books(4));
    f.store().suggestionBookPublisher.accept(suggestions(5));
    f.env.advance(0.1);
    test::saveGalleryShot(&f.window, "Home", colorCream());
    f.home->scrollView()->ensureVisible(0, f.home->contentView()->height() - 1);
    f.env.advance(0.1);
    test::saveGalleryShot(&f.window, "Home-scrolled", colorCream());

    f.tap(f.home->viewAllButton());
    f.env.advance(1);
    auto* nav = dynamic_cast<NavigationController*>(f.home->presentedViewController());
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(nav->modalPresentationStyle(), ModalPresentationStyle::overFullScreen);
    EXPECT_NE(dynamic_cast<LibraryViewController*>(nav->topViewController()), nullptr);
    nav->dismiss(false);
    f.env.advance(1);

    // The settings button pushes the settings page on Home's navigation.
    f.tap(f.home->headerView()->settingButton());
    f.env.advance(1);
    EXPECT_NE(dynamic_cast<SettingViewController*>(f.nav->topViewController()), nullptr);
}

TEST(HomeScreen, TheRadioCyclesItsThreeFramesEveryOneAndAHalfSeconds) {
    Fixture f;
    ASSERT_EQ(f.home->radioFrameCount(), 3);
    const auto frame = [&] { return f.home->radioImageView()->image()->toImage(QSize(28, 26)); };
    const QImage first = frame();
    f.env.advance(0.5);
    EXPECT_NE(frame(), first);
    f.env.advance(1.0);
    EXPECT_EQ(frame(), first) << "back to the first frame after 1.5 s";
}

TEST(HomeScreen, TheRadioRestsWhileHomeIsCoveredAndThenNothingWaits) {
    Fixture f;
    const auto frame = [&] { return f.home->radioImageView()->image()->toImage(QSize(28, 26)); };
    auto cover = std::make_shared<ViewController>();
    cover->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    f.home->present(cover, false);
    f.env.advance(5);
    const QImage still = frame();
    f.env.advance(0.5);
    EXPECT_EQ(frame(), still) << "the radio rests under a full screen";
    EXPECT_FALSE(f.env.scheduler->nextDue()) << "no timer waits while nothing plays or animates";

    cover->dismiss(false);
    f.env.advance(0.1);
    const QImage first = frame();
    f.env.advance(0.5);
    EXPECT_NE(frame(), first) << "back on screen, the radio plays again";
}

TEST(HomeScreen, TheRadioRestsUnderTheLibraryAndRepaintsOnlyItself) {
    struct Cover {
        const char* screen;
        void (*open)(Fixture&);
    };
    const Cover covers[] = {
        {"the library, from its button", [](Fixture& f) { f.tap(f.home->viewAllButton()); }},
        {"any screen over the full window",
         [](Fixture& f) {
             auto cover = std::make_shared<ViewController>();
             cover->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
             f.home->present(cover, true);
         }},
    };
    for (const Cover& c : covers) {
        SCOPED_TRACE(c.screen);
        Fixture f;
        const auto frame = [&] { return f.home->radioImageView()->image()->toImage(QSize(28, 26)); };

        // While it plays, a frame repaints the radio and nothing around it (once the room is drawn
        // and the suggestions are in, so the strip's spinner rests).
        f.store().suggestionBookPublisher.accept(suggestions(3));
        f.env.advance(0.1);
        QCoreApplication::processEvents();
        PaintCounter counter;
        std::map<QObject*, int>& paints = counter.paints;
        for (QWidget* w : std::initializer_list<QWidget*>{f.home->radioImageView(), f.home->sofaImage(), f.home->plantImage(),
                                                          f.home->bookShelfView(), f.home->suggestBookView()})
            w->installEventFilter(&counter);
        advancePainting(f.env, 1.5);
        EXPECT_GE(paints[f.home->radioImageView()], 2);
        // Of the radio, only where its frames differ: the needle and the waves, a small part of it.
        const QRect repainted = counter.painted[f.home->radioImageView()].boundingRect();
        const QRect radio = f.home->radioImageView()->rect();
        EXPECT_LT(repainted.width() * repainted.height() * 3, radio.width() * radio.height())
            << repainted.x() << "," << repainted.y() << " " << repainted.width() << "x" << repainted.height();
        EXPECT_EQ(paints[f.home->sofaImage()] + paints[f.home->plantImage()] + paints[f.home->bookShelfView()] +
                      paints[f.home->suggestBookView()],
                  0);

        c.open(f);
        advancePainting(f.env, 1);
        ASSERT_NE(f.home->presentedViewController(), nullptr);
        const QImage still = frame();
        paints.clear();
        advancePainting(f.env, 1.5);
        EXPECT_EQ(frame(), still) << "the radio rests while covered";
        EXPECT_EQ(paints[f.home->radioImageView()], 0);

        f.home->presentedViewController()->dismiss(false);
        f.env.advance(0.1);
        const QImage first = frame();
        f.env.advance(0.5);
        EXPECT_NE(frame(), first) << "uncovered, the radio plays again";
    }
}

TEST(HomeScreen, CoverTitlesOnTheShelfShowTheirLinesWholeUpToThree) {
    Fixture f;
    std::vector<BookModel> shelf = books(4);
    const char* titles[] = {"Thinking, Fast and Slow", "The Seven Habits of Highly Effective People", "Deep Work",
                            "A Brief History of Nearly Everything Under the Sun"};
    for (std::size_t i = 0; i < shelf.size(); ++i) shelf[i].title = titles[i];
    f.store().libraryPublisher.accept(shelf);
    f.env.advance(0.1);
    test::saveGalleryShot(&f.window, "Home-shelf-long-titles", colorCream());
    BookInShelfCell* first = plank(f.home->bookShelfView(), 0);
    ASSERT_NE(first, nullptr);
    int checked = 0;
    for (auto* cell : first->findChildren<BookHomeCell*>()) {
        if (!cell->isVisible()) continue;
        QLabel* title = cell->titleLabel();
        SCOPED_TRACE(title->text().toStdString());
        const int needed = title->heightForWidth(title->width());
        const int lines = (needed + title->fontMetrics().lineSpacing() / 2) / title->fontMetrics().lineSpacing();
        if (lines <= 3) {
            EXPECT_GE(title->height(), needed) << "the last line keeps its lowest pixels";
        }
        EXPECT_LE(title->geometry().bottom(), cell->frameTitleLabel()->height());
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

TEST(HomeScreen, NoImageFileIsReadTwice) {
    // Its own copy of the resources: the opens counted are this test's, not those of tests beside it.
    test::FileOpenWatch opens(fs::canonical(test::usePrivateResources()));
    ASSERT_TRUE(opens.watching());
    {
        Fixture f;
        f.env.advance(4.5);  // three turns of the radio
        f.appearAgain();
        f.env.advance(3);
        f.tap(f.home->viewAllButton());
        f.env.advance(1);
        if (auto* shown = f.home->presentedViewController()) shown->dismiss(false);
        f.env.advance(3);
    }
    for (const auto& [name, count] : opens.takePictures()) EXPECT_LE(count, 1) << name;
}

// How many of Home's own widgets (not a popup laid over it) a paint reached within `covered` (window
// coordinates) while `counter` watched them all.
int homePaints(const Fixture& f, const PaintCounter& counter, const QWidget* over, const QRegion& covered) {
    int paints = 0;
    for (const auto& [watched, region] : counter.painted) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w || !(w == f.home->view() || f.home->view()->isAncestorOf(w)) || w == over || over->isAncestorOf(w))
            continue;
        if (!(region.translated(w->mapTo(&f.window, QPoint())) & covered).isEmpty()) ++paints;
    }
    return paints;
}

// Presents the summary options sheet over Home; its view.
QWidget* presentOptions(Fixture& f) {
    auto modal = std::make_shared<OptionsModal>();
    modal->cover = "book_sample_3";
    modal->bookSearch = BookSearchModel{"Dune", "", "Herbert", {}};
    f.home->present(modal, true);
    return modal->view();
}

void watchAll(QWidget* top, PaintCounter& counter) {
    top->installEventFilter(&counter);
    for (QWidget* w : top->findChildren<QWidget*>()) w->installEventFilter(&counter);
}

TEST(HomeScreen, WhatAnOpaqueSheetOrACardSpringingInCoversIsNotPaintedAgain) {
    struct Case {
        const char* what;
        bool short_;  // a window shorter than the sheet's layout, whose page then scrolls
        // Opens what covers Home and returns what is drawn over it; the test then watches the frames.
        QWidget* (*open)(Fixture&);
        // What happens while the test watches: frames of a transition, or a person's input.
        void (*act)(Fixture&, QWidget*);
    };
    const Case cases[] = {
        {"the summary options sheet sliding in", false, presentOptions,
         [](Fixture& f, QWidget*) { advancePainting(f.env, 0.3, 1.0 / 60); }},
        {"a wheel step on the summary options sheet", true,
         [](Fixture& f) -> QWidget* {
             QWidget* sheet = presentOptions(f);
             advancePainting(f.env, 1);
             return sheet;
         },
         [](Fixture& f, QWidget* sheet) {
             const QPoint middle = sheet->mapTo(&f.window, sheet->rect().center());
             test::wheelAt(&f.window, middle, QPoint(0, -120));
             advancePainting(f.env, 0.5, 1.0 / 60);
         }},
        {"the error popup springing in", false,
         [](Fixture& f) -> QWidget* {
             f.home->showErrorPopup();
             return f.home->errorPopup();
         },
         [](Fixture& f, QWidget*) { advancePainting(f.env, 0.4, 1.0 / 60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.store().suggestionBookPublisher.accept(suggestions(3));
        if (c.short_) {
            ScreenMetrics::setSize({393, 600});
            f.window.setFixedSize(393, 600);
        }
        advancePainting(f.env, 1);
        AnimatedValue::setFramesEnabled(true);
        QWidget* over = c.open(f);
        // The first frame draws what shows under the dim.
        advancePainting(f.env, 1.0 / 60, 1.0 / 60);
        PaintCounter counter;
        watchAll(&f.window, counter);
        ScrollingRoot* page = ScrollingRoot::of(over);
        if (c.short_) {
            ASSERT_TRUE(page && page->maxOffset() > 0) << "the sheet does not scroll";
        }
        c.act(f, over);
        test::saveGalleryShot(&f.window, QString("CoveredFrame-%1").arg(&c - cases), colorCream());
        int overPaints = 0;
        for (const auto& [watched, count] : counter.paints)
            if (watched == over || over->isAncestorOf(qobject_cast<QWidget*>(watched))) overPaints += count;
        EXPECT_GT(overPaints, 0) << "nothing was drawn";
        if (c.short_) {
            EXPECT_GT(page->offset(), 0) << "nothing scrolled";
        }
        // What the sheet's card covers below its round corners, or the whole window under a moving dim or a popup's.
        const QWidget* card = f.window.presentations().empty() ? nullptr : f.window.presentations().back()->sheet();
        const QRegion covered = c.short_ ? QRegion(QRect(card->mapTo(&f.window, QPoint()), card->size()).adjusted(0, 10, 0, 0))
                                         : QRegion(f.window.rect());
        EXPECT_EQ(homePaints(f, counter, over, covered), 0);
        // A layer drawn over a picture of what lies below it shows what a live one does.
        std::vector<QWidget*> frozen;
        for (QWidget* w : f.window.findChildren<QWidget*>())
            if (FrozenBackdrop::isFrozen(w)) frozen.push_back(w);
        EXPECT_EQ(!frozen.empty(), !c.short_);
        // Home's radio plays on under a popup: it shows its next frame only when live.
        const QRect radio(f.home->radioImageView()->mapTo(&f.window, QPoint()), f.home->radioImageView()->size());
        const auto withoutRadio = [&radio](QImage image) {
            QPainter(&image).fillRect(radio, Qt::black);
            return image;
        };
        const QImage shown = withoutRadio(f.window.grab().toImage());
        for (QWidget* w : frozen) FrozenBackdrop::thaw(w);
        EXPECT_EQ(shown, withoutRadio(f.window.grab().toImage()));
        for (QWidget* w : frozen) FrozenBackdrop::freeze(w);
        AnimatedValue::setFramesEnabled(false);
    }
}
