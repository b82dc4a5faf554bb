#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <fstream>

#include "Ads/InterstitialAdService.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Others/EmptyView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/Palette.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Rx/SharedSchedulers.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/HeldQueue.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/ScreenTestSupport.h"
#include "Views/Library/LibraryView.h"
#include "Views/Library/LibraryViewController.h"

using namespace vireloom;

namespace {

std::vector<BookModel> books(int n) {
    return test::numberedBooks(n, [](int i) {
        return test::BookBuilder("b" + std::to_string(i))
            .title("Book " + std::to_string(i))
            .author("Author " + std::to_string(i))
            .thumb(test::sampleCover(i));
    });
}

struct Fixture {
    test::TestEnvironment env;
    test::CountingInterstitials interstitials;
    Window window;
    std::shared_ptr<ViewController> presenter = std::make_shared<ViewController>();
    std::shared_ptr<LibraryViewController> library;

    // `beforeLibrary` runs once the stores have started, before the screen is made.
    explicit Fixture(const std::function<void()>& beforeLibrary = {}) {
        InterstitialAdService::setSharedForTesting(&interstitials);
        EXPECT_TRUE(test::startStoresWithRemoteConfig(env, "{}"));
        if (beforeLibrary) beforeLibrary();
        library = std::make_shared<LibraryViewController>();
        window.setRootViewController(presenter);
        window.makeKeyAndVisible();
        auto nav = std::make_shared<NavigationController>(library);
        nav->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
        presenter->present(nav, false);
        env.advance(1);
    }
    ~Fixture() {
        window.setRootViewController(nullptr);
    }
    LibraryView* grid() { return library->libraryView(); }
    int shown() { return grid()->libraryCollectionView()->numberOfItems(); }
    void publish(int n) {
        ModelManagerImpl::shared().libraryPublisher.accept(books(n));
        env.advance(0);
    }
    // The words the screen shows, and whether a spinner turns on it.
    QStringList shownWords() {
        QStringList words;
        for (QLabel* label : library->view()->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty()) words << label->text();
        return words;
    }
    bool spinning() {
        for (ActivityIndicator* spinner : library->view()->findChildren<ActivityIndicator*>())
            if (spinner->isVisible() && spinner->isAnimating()) return true;
        return false;
    }
    // What a scroll to the end does: the last shown cell is about to be displayed.
    void reachEnd() {
        CollectionView* cv = grid()->libraryCollectionView();
        grid()->willDisplayCell(*cv, nullptr, grid()->itemCount() - 1);
    }
    // The delayed page runs off the main queue, then hops back to it.
    void waitForPage() {
        env.advance(LibraryView::pageDelaySeconds);
        env.runUntil([&] { return !grid()->isLoading(); });
        env.advance(0);
    }
};

}  // namespace

TEST(LibraryScreen, AnEmptyLibraryShowsTheEmptyViewUnderTheMyBooksHeader) {
    Fixture f;
    EXPECT_EQ(f.library->headerView()->titleLabel()->text(), "My Books");
    EXPECT_EQ(f.library->headerView()->height(), 56);
    EXPECT_TRUE(f.library->headerView()->closeButton()->isVisible());
    EXPECT_FALSE(f.library->headerView()->backButton()->isVisible());
    EXPECT_TRUE(f.grid()->emptyView()->isVisible());
    EXPECT_EQ(f.shown(), 0);
    test::saveGalleryShot(&f.window, "Library-empty", colorCream());
    f.env.advance(0.5);
    EXPECT_EQ(f.interstitials.requests, 1) << "the first appearance already asks";
}

TEST(LibraryScreen, PagesOfTenFollowTheEndOfTheGridAndAnyChangeStartsOver) {
    Fixture f;
    f.publish(25);
    EXPECT_FALSE(f.grid()->emptyView()->isVisible());
    EXPECT_EQ(f.shown(), 10);
    test::saveGalleryShot(&f.window, "Library", colorCream());

    f.reachEnd();
    EXPECT_TRUE(f.grid()->isLoading());
    f.reachEnd();  // back and forth over the last cell while a page is scheduled
    f.env.advance(0.5);
    EXPECT_EQ(f.shown(), 10) << "a second later";
    f.waitForPage();
    EXPECT_EQ(f.shown(), 20);
    f.env.advance(2);
    EXPECT_EQ(f.shown(), 20) << "only one page was scheduled";

    f.reachEnd();
    f.waitForPage();
    EXPECT_EQ(f.shown(), 25);
    f.reachEnd();
    EXPECT_FALSE(f.grid()->isLoading()) << "everything shown: nothing to schedule";

    // A removed book (or any change) puts the grid back to its first ten.
    f.publish(24);
    EXPECT_EQ(f.shown(), 10);
    f.publish(10);
    f.reachEnd();
    EXPECT_FALSE(f.grid()->isLoading()) << "ten books: the tenth schedules nothing";
}

TEST(LibraryScreen, ATapHandsTheBookOnAndCloseLeaves) {
    Fixture f;
    f.publish(3);
    std::vector<std::string> opened;
    f.grid()->openBookAction = [&](const BookModel& b) { opened.push_back(b.id); };
    f.grid()->libraryCollectionView()->tapItem(1);
    EXPECT_EQ(opened, std::vector<std::string>{"b2"});

    QTest::mouseClick(f.library->headerView()->closeButton(), Qt::LeftButton);
    f.env.advance(1);
    EXPECT_EQ(f.presenter->presentedViewController(), nullptr);
}

// A large library loads for seconds after the start. The screen opened meanwhile says that it loads, as
// Home's shelf does, never that the shelf is empty; once the library is in, its books or the empty view.
TEST(LibraryScreen, WhileTheLibraryLoadsTheScreenSaysSoThenShowsTheBooksOrTheEmptyView) {
    const QString loading = "Loading your library\u2026", empty = "No books on your shelf yet";
    for (const int stored : {25, 0}) {
        SCOPED_TRACE(stored);
        std::optional<test::HeldQueue> reading;
        Fixture f([&] {
            ASSERT_TRUE(UserDefaultService::shared().setLibrary(books(stored)));
            // A new state store, its load held on the store's reading queue as behind a large library.
            reading.emplace(sharedSchedulers().storeReader);
            ModelManagerImpl::resetSharedForTesting();
        });
        f.env.advance(1);
        EXPECT_EQ(f.shownWords(), (QStringList{"My Books", loading}));
        EXPECT_TRUE(f.spinning());
        EXPECT_EQ(f.shown(), 0);
        // Where the books will be: in the middle of the grid below the header.
        QLabel* words = nullptr;
        for (QLabel* label : f.grid()->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == loading) words = label;
        ASSERT_NE(words, nullptr);
        const QRect said(words->mapTo(f.grid(), QPoint(0, 0)), words->size());
        EXPECT_TRUE(f.grid()->rect().contains(said));
        EXPECT_NEAR(said.center().x(), f.grid()->rect().center().x(), 2);
        EXPECT_NEAR(said.center().y(), f.grid()->rect().center().y(), 40);
        EXPECT_GE(said.width(), words->fontMetrics().horizontalAdvance(loading)) << "on one line, whole";
        if (stored) test::saveGalleryShot(&f.window, "Library-loading", colorCream());

        reading->release();
        ASSERT_TRUE(f.env.runUntil([&] { return ModelManagerImpl::shared().isLoaded(); }));
        f.env.advance(0);
        EXPECT_EQ(f.shown(), std::min(stored, 10));
        EXPECT_FALSE(f.spinning());
        EXPECT_FALSE(f.shownWords().contains(loading)) << f.shownWords().join(", ").toStdString();
        EXPECT_EQ(f.shownWords().contains(empty), stored == 0) << f.shownWords().join(", ").toStdString();
        EXPECT_FALSE(reading->timedOut());
    }
}
