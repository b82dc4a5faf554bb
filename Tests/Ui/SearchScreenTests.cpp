#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <nlohmann/json.hpp>

#include "Components/Header/ScreenHeader.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/AttributedLabel.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "Components/Popup/WordKeepingLabel.h"
#include "DevBackend.h"
#include "Extensions/Palette.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/Window.h"
#include "Io/Bundle.h"
#include "Network/ChatTransport.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/MainThreadWatch.h"
#include "Support/Ui/TextPoints.h"
#include "ViewModels/SearchRequestFlow.h"
#include "Views/Search/AiSearchView.h"
#include "Views/Search/BookCell.h"
#include "Views/Search/BookSearchCell.h"
#include "Views/Search/CategoryCell.h"
#include "Views/Search/CategoryView.h"
#include "Views/Search/FreeBooksCell.h"
#include "Views/Search/ListOfBookSearchView.h"
#include "Views/Search/MyFooterView.h"
#include "Views/Search/NewSearchResultView.h"
#include "Views/Search/NewSearchView.h"
#include "Views/Search/SearchMainViewController.h"
#include "Views/Search/SearchResultView.h"
#include "Views/Summarize/Options/OptionsModal.h"

using namespace vireloom;
using nlohmann::json;

namespace {

constexpr const char* kChat = "/api/v1/chat";

json books(int n, const std::string& prefix = "Book") {
    json list = json::array();
    for (int i = 0; i < n; ++i)
        list.push_back({{"title", prefix + " " + std::to_string(i + 1)},
                        {"subtitle", "A subtitle long enough to wrap onto a second line of the card"},
                        {"author", "Author " + std::to_string(i + 1)},
                        {"chapters", json::array({"One"})}});
    return list;
}
std::string envelope(const json& list) {
    return json{{"choices", {{{"message", {{"role", "assistant"}, {"content", json{{"data", list}}.dump()}}}}}}}.dump();
}

struct CloseListener : SearchMainDelegate {
    int closes = 0;
    void searchMainDidClose() override { ++closes; }
};

// The bundled remote configuration, the local backend and a window with a plain host screen.
struct SearchScreen {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    DevBackend backend;
    Window window;
    std::shared_ptr<ViewController> host = std::make_shared<ViewController>();
    std::shared_ptr<SearchMainViewController> screen;

    explicit SearchScreen(bool showGuide) {
        EXPECT_TRUE(backend.start());
        backend.setRequireToken(false);
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        RemoteConfigService::setShared(std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(
            Bundle::main().resourcesDir() / "RemoteConfigDefaults.json")));
        auto& remote = RemoteConfigManagerImpl::shared();
        ModelManagerImpl::shared();
        EXPECT_TRUE(env.runUntil([&] { return remote.didGetConfigValue(); }));
        EXPECT_TRUE(env.settle());  // the stored state it loads is in
        UserDefaultService::shared().setIsShowGuide(showGuide);
        UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", static_cast<std::int64_t>(env.scheduler->now())});
        screen = std::make_shared<SearchMainViewController>();
        window.setRootViewController(host);
        window.makeKeyAndVisible();
    }
    ~SearchScreen() { window.setRootViewController(nullptr); }

    void open(ModalPresentationStyle style = ModalPresentationStyle::overFullScreen) {
        screen->setModalPresentationStyle(style);
        // Offscreen windows are not activated on their own; the keyboard goes to the active one.
        QApplication::setActiveWindow(host->view()->window());
        host->present(screen, true);
        env.advance(1);
    }
    // The screen opened on the tour's category with `count` stored suggestions as its results.
    std::vector<BookSearchModel> openOnStoredSuggestions(int count) {
        std::vector<BookSearchModel> stored;
        for (int i = 0; i < count; ++i) stored.push_back({"Book " + std::to_string(i + 1), "A subtitle", "Author", {"One"}});
        UserDefaultService::shared().setSuggestionBook(stored);
        ModelManagerImpl::shared().suggestionBookPublisher.accept(stored);
        screen->selectIndex = CategoryIndexPath{0, 0};
        screen->cateSearch = "Personal Development";
        open(ModalPresentationStyle::fullScreen);
        env.advance(2);
        return stored;
    }
    void replyBooks(const json& list) { backend.enqueue(kChat, ScriptedReply::json(200, envelope(list))); }
    bool settle(const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            env.runUntil(done, 0.05);
            env.advance(0.05);
        }
        return done();
    }
    bool loading() const { return screen->loadingView()->isVisible(); }
    SearchResultList results() const { return ModelManagerImpl::shared().searchResultPublisher.value(); }
    void submit(const QString& text) {
        screen->searchView()->searchTextField()->setText(text);
        QTest::mouseClick(screen->searchView()->searchButton(), Qt::LeftButton);
        env.advance(0.35);
    }
    void tapItem(CollectionView* view, int index) {
        const QRect frame = view->cellForItem(index)->geometry();
        QTest::mouseClick(view, Qt::LeftButton, {}, frame.center());
    }
    void shot(const QString& name) { test::saveGalleryShot(&window, name, QColor()); }
};

}  // namespace

TEST(SearchScreen, APlainOpenSearchesByTextShowsResultsAndPagesOn) {
    SearchScreen f(false);
    ModelManagerImpl::shared().searchResultPublisher.accept({BookSearchModel{"Stale", "", "", {}}});
    ModelManagerImpl::shared().suggestionBookPublisher.accept({{"Walden", "", "Thoreau", {}}, {"Emma", "", "Austen", {}}});
    f.open();
    EXPECT_TRUE(f.results().empty());  // every opening starts without results
    EXPECT_TRUE(f.screen->searchView()->searchTextField()->hasFocus());
    EXPECT_FALSE(f.screen->resultSearchView()->isVisible());
    EXPECT_FALSE(f.screen->youMayWantToReadView()->isVisible());
    // The strip holds the state store's suggestions themselves, not a copy.
    const auto& strip = f.screen->youMayWantToReadView()->bookSearchs();
    ASSERT_EQ(strip.size(), 2u);
    EXPECT_EQ(&strip[0], &ModelManagerImpl::shared().suggestionBookPublisher.value()[0]);
    EXPECT_GT(f.screen->categoryView()->cateCollectionView()->numberOfItems(), 0);
    f.shot("search-open");

    // A blank text sends nothing and keeps the keyboard.
    f.submit("   ");
    EXPECT_TRUE(f.screen->searchView()->searchTextField()->hasFocus());
    EXPECT_TRUE(f.backend.requests(kChat).empty());

    f.backend.enqueue(kChat, [] {
        auto r = ScriptedReply::json(200, envelope(books(14)));
        r.delay = 0.3;
        return r;
    }());
    f.submit("  habits ");
    EXPECT_TRUE(f.loading());
    EXPECT_FALSE(f.screen->categoryView()->shouldAllowSelection);
    EXPECT_TRUE(f.screen->screenHeader()->closeWhenLoadingButton()->isVisible());
    EXPECT_FALSE(f.screen->youMayWantToReadView()->isVisible());
    f.shot("search-loading");
    f.submit("again");  // ignored while the first search runs
    ASSERT_TRUE(f.settle([&] { return !f.loading(); })) << f.console.text();
    ASSERT_EQ(f.backend.requests(kChat).size(), 1u);
    EXPECT_NE(f.backend.requests(kChat)[0].body.find("habits"), std::string::npos);
    EXPECT_EQ(f.results().size(), 14u);
    EXPECT_TRUE(f.screen->resultSearchView()->isVisible());
    EXPECT_TRUE(f.screen->youMayWantToReadView()->isVisible());
    EXPECT_FALSE(f.screen->screenHeader()->closeWhenLoadingButton()->isVisible());
    EXPECT_TRUE(f.screen->categoryView()->shouldAllowSelection);

    // The grid: cover by position mod 13, the block at least as tall as its grid.
    AiSearchView* grid = f.screen->resultSearchView()->aiSearchView();
    CollectionView* cells = grid->resultCollectionView();
    EXPECT_EQ(cells->numberOfItems(), 14);
    EXPECT_GE(f.screen->resultSearchView()->containerHeight(), static_cast<int>(grid->contentHeight()));
    f.shot("search-results");
    f.screen->scrollView()->verticalScrollBar()->setValue(f.screen->scrollView()->verticalScrollBar()->maximum());
    f.shot("search-results-bottom");

    // Load more shows the footer's spinner until the page is appended.
    loadMoreCount = 4;
    f.backend.enqueue(kChat, [] {
        auto r = ScriptedReply::json(200, envelope(books(2, "More")));
        r.delay = 0.3;
        return r;
    }());
    QTest::mouseClick(grid->footerView()->loadMoreButon(), Qt::LeftButton);
    EXPECT_TRUE(grid->isLoading);
    EXPECT_TRUE(grid->footerView()->loadingView()->isVisible());
    ASSERT_TRUE(f.settle([&] { return !grid->isLoading; })) << f.console.text();
    EXPECT_EQ(f.results().size(), 16u);
    EXPECT_FALSE(grid->footerView()->loadingView()->isVisible());

    // Tapping the fourteenth card opens the options with the cover it was shown with.
    f.screen->scrollView()->verticalScrollBar()->setValue(0);
    f.screen->presentOptionsModal(f.results()[13], "book_sample_1");
    auto* modal = dynamic_cast<OptionsModal*>(f.screen->presentedViewController());
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->cover, "book_sample_1");
    EXPECT_EQ(modal->delegate.get(), static_cast<OptionsModalDelegate*>(f.screen.get()));
}

// Whatever the pointer is over in the grid's part of the window is the card of the item laid out
// there, showing that item's book.
void expectTheRightCardsUnder(SearchScreen& f, CollectionView* grid, const std::string& when) {
    QWidget* top = &f.window;
    const QRect page(f.screen->scrollView()->viewport()->mapTo(top, QPoint(0, 0)), f.screen->scrollView()->viewport()->size());
    const QRect gridShown = QRect(grid->mapTo(top, QPoint(0, 0)), grid->size()) & page;
    int checked = 0;
    for (int y = gridShown.top() + 5; y < gridShown.bottom(); y += 37) {
        for (int x : {gridShown.left() + 100, gridShown.right() - 100}) {
            std::optional<int> laidOut;
            for (int i : grid->indexesForVisibleItems())
                // The pixels the card covers: a frame's bottom and right edges belong to the gap after it.
                if (grid->frameForItem(i).translated(-grid->contentOffset()).toAlignedRect().contains(grid->mapFrom(top, QPoint(x, y))))
                    laidOut = i;
            QWidget* w = test::widgetAt(top, QPoint(x, y));
            while (w && !qobject_cast<BookCell*>(w)) w = w->parentWidget();
            auto* cell = qobject_cast<BookCell*>(w);
            if (!laidOut) {
                // Between cards: no card there, and no item of the whole list laid out there either.
                EXPECT_EQ(cell, nullptr) << when << " at " << x << "," << y;
                continue;
            }
            ASSERT_NE(cell, nullptr) << when << " at " << x << "," << y << ": item " << *laidOut << " has no card";
            EXPECT_EQ(cell->index(), *laidOut) << when;
            EXPECT_EQ(cell->titleLabel()->text().toStdString(), f.results()[*laidOut].title) << when;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << when;
}

TEST(SearchScreen, AThousandResultsBuildCardsOnlyForThePageOnShowAndTheWheelAndLoadMoreStillWork) {
    SearchScreen f(false);
    f.open();
    f.replyBooks(books(1000));
    f.submit("habits");
    ASSERT_TRUE(f.settle([&] { return !f.loading() && f.results().size() == 1000u; })) << f.console.text();
    AiSearchView* block = f.screen->resultSearchView()->aiSearchView();
    CollectionView* grid = block->resultCollectionView();
    ASSERT_EQ(grid->numberOfItems(), 1000);
    // The grid is as tall as its 500 rows; the page scrolls it.
    EXPECT_GT(grid->height(), 500 * 293);
    // Every card ever made is the grid's child: a screenful and a margin of them, never one per result.
    const auto cardsMade = [&] { return grid->findChildren<BookCell*>().size(); };
    EXPECT_LE(cardsMade(), 30);
    EXPECT_GE(grid->visibleCells().size(), 2u);
    expectTheRightCardsUnder(f, grid, "at the top");
    f.shot("search-results-long-top");

    // Down the page with the wheel, five rows a turn; the cards follow, and are reused.
    const QPoint overGrid(196, 600);
    QScrollBar* bar = f.screen->scrollView()->verticalScrollBar();
    int turns = 0;
    while (bar->value() < bar->maximum() && turns < 400) {
        test::wheelAt(&f.window, overGrid, QPoint(0, -120 * 25));
        if (++turns % 10 == 0) expectTheRightCardsUnder(f, grid, "after " + std::to_string(turns) + " turns");
    }
    ASSERT_EQ(bar->value(), bar->maximum());
    EXPECT_LE(cardsMade(), 30);
    // Back up a little: the rows above come back.
    for (int i = 0; i < 3; ++i) test::wheelAt(&f.window, overGrid, QPoint(0, 120 * 5));
    expectTheRightCardsUnder(f, grid, "back up");
    for (int i = 0; i < 3; ++i) test::wheelAt(&f.window, overGrid, QPoint(0, -120 * 5));
    f.shot("search-results-long-bottom");

    // Load more, at the end of the page, appends to the same list; the new books show below.
    loadMoreCount = 4;
    f.replyBooks(books(2, "More"));
    QPushButton* button = block->footerView()->loadMoreButon();
    ASSERT_TRUE(button->isVisible());
    test::clickAt(&f.window, button->mapTo(&f.window, button->rect().center()));
    ASSERT_TRUE(f.settle([&] { return !block->isLoading && f.results().size() == 1002u; })) << f.console.text();
    EXPECT_EQ(grid->numberOfItems(), 1002);
    for (int i = 0; i < 10 && bar->value() < bar->maximum(); ++i) test::wheelAt(&f.window, overGrid, QPoint(0, -120 * 5));
    ASSERT_EQ(bar->value(), bar->maximum());
    expectTheRightCardsUnder(f, grid, "after load more");
    EXPECT_NE(grid->cellForItem(1001), nullptr);
    EXPECT_EQ(f.results()[1001].title, "More 2");
    EXPECT_LE(cardsMade(), 30);
}

TEST(SearchScreen, CardsOfTheGridAndTheStripHandOnTheCoverTheyShow) {
    SearchScreen f(false);
    f.open();
    std::vector<BookSearchModel> list;
    for (int i = 0; i < 14; ++i) list.push_back({"T" + std::to_string(i), "", "A", {}});
    ModelManagerImpl::shared().searchResultPublisher.accept(list);
    f.env.advance(0);
    std::vector<std::string> picked;
    AiSearchView* grid = f.screen->resultSearchView()->aiSearchView();
    grid->actionOpenBookSearchModel = [&](const BookSearchModel&, const std::string& cover) { picked.push_back(cover); };
    for (int i : {0, 12, 13}) grid->didSelectItem(*grid->resultCollectionView(), i);
    EXPECT_EQ(picked, (std::vector<std::string>{"book_sample_1", "book_sample_13", "book_sample_1"}));

    ListOfBookSearchView strip;
    strip.resize(393, 298);
    strip.setSuggestionData("You May Want to Read", list);
    std::vector<std::pair<std::string, std::string>> chosen;
    strip.actionSelectBook = [&](const BookSearchModel& b, const std::string& cover) { chosen.emplace_back(b.title, cover); };
    strip.didSelectItem(*strip.sectionCollectionView(), 7);
    strip.didSelectItem(*strip.sectionCollectionView(), 8);
    EXPECT_EQ(chosen, (std::vector<std::pair<std::string, std::string>>{{"T7", "book_sample_2"}, {"T8", "book_sample_3"}}));
    strip.setSuggestionData("You May Want to Read", {});
    EXPECT_EQ(strip.sectionCollectionView()->numberOfItems(), 0);
    EXPECT_EQ(strip.titleLabel()->text(), "You May Want to Read");

    // Long texts keep to their line limits.
    BookCell cell;
    cell.resize(175, 293);
    const QString longText = "A very long title that keeps going well past what any card can show on three lines of print";
    cell.fill(longText, "Author", longText, "book_sample_2");
    EXPECT_EQ(cell.thumbTitleLabel()->visibleLines().size(), 3);
    EXPECT_EQ(cell.titleLabel()->visibleLines().size(), 2);
    EXPECT_EQ(cell.subtitleLabel()->visibleLines().size(), 2);
    EXPECT_TRUE(cell.titleLabel()->visibleLines().last().endsWith(QChar(0x2026)));

    // A cover title of three lines is drawn whole inside its frame: neither the top of its first
    // line nor the tails (g, y) of its last are cut.
    cell.fill("The Seven Habits of Highly Effective People", "Stephen Covey", "", "book_sample_2");
    LineLimitedLabel* cover = cell.thumbTitleLabel();
    ASSERT_EQ(cover->visibleLines().size(), 3);
    QImage ink(cover->size(), QImage::Format_ARGB32);
    ink.fill(Qt::transparent);
    cover->render(&ink, {}, {}, QWidget::DrawChildren);
    int highest = -1, lowest = -1;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (qAlpha(ink.pixel(x, y)) > 0) {
                if (highest < 0) highest = y;
                lowest = y;
            }
    ASSERT_GE(lowest, 0);
    EXPECT_GT(highest, 0) << "the first line's ink is cut at the label's top edge";
    EXPECT_LT(lowest, cover->height() - 1) << "the last line's ink is cut at the label's bottom edge";
    EXPECT_LE(cover->heightForWidth(cover->width()), cover->height()) << "three whole lines in the frame";
    EXPECT_LT(cover->font().pixelSize(), 14) << "set smaller to fit";
    EXPECT_LE(cover->mapTo(&cell, QPoint(0, cover->height())).y(), cell.frameNameView()->mapTo(&cell, QPoint(0, 0)).y() +
                                                                      cell.frameNameView()->height());
    test::saveGalleryShot(&cell, "search-card-three-line-cover-title", colorCream());
}

TEST(SearchScreen, TheSearchFieldShowsItsClearButtonWhileItHoldsTextAndReturnSubmitsNothing) {
    SearchScreen f(false);
    NewSearchView field;
    field.resize(363, 50);
    field.show();
    std::vector<QString> submitted;
    field.searchAction = [&](const QString& t) { submitted.push_back(t); };
    QTest::keyClick(field.searchTextField(), Qt::Key_A);
    EXPECT_FALSE(field.clearButton()->isHidden());
    QTest::keyClick(field.searchTextField(), Qt::Key_Backspace);
    EXPECT_TRUE(field.clearButton()->isHidden());
    QTest::keyClicks(field.searchTextField(), "cat");
    QTest::keyClick(field.searchTextField(), Qt::Key_Return);
    f.env.advance(1);
    EXPECT_TRUE(submitted.empty());

    // Taps closer than 300 ms: the first at once, the last of the rest at the end, with its text.
    QTest::mouseClick(field.searchButton(), Qt::LeftButton);
    EXPECT_EQ(submitted, (std::vector<QString>{"cat"}));
    field.searchTextField()->setText("dog");
    QTest::mouseClick(field.searchButton(), Qt::LeftButton);
    field.searchTextField()->setText(" fox\n");
    QTest::mouseClick(field.searchButton(), Qt::LeftButton);
    f.env.advance(0.35);
    EXPECT_EQ(submitted, (std::vector<QString>{"cat", "fox"}));

    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(field.searchTextField()->text().isEmpty());
    EXPECT_TRUE(field.clearButton()->isHidden());
}

TEST(SearchScreen, ATagStartsACategorySearchEmptiesTheFieldAndATextClearsTheTag) {
    SearchScreen f(false);
    f.open();
    CategoryView* tags = f.screen->categoryView();
    f.screen->searchView()->searchTextField()->setText("left over");
    f.replyBooks(books(2));
    std::vector<QString> started;
    auto forward = tags->actionStartSearch;
    tags->actionStartSearch = [&](const QString& title, CategoryIndexPath path) {
        started.push_back(title);
        EXPECT_FALSE(tags->selectedIndex.has_value());  // searched before it shows as selected
        forward(title, path);
    };
    f.tapItem(tags->cateCollectionView(), 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(tags->selectedIndex, (CategoryIndexPath{0, 0}));
    EXPECT_TRUE(f.screen->searchView()->searchTextField()->text().isEmpty());
    EXPECT_TRUE(f.screen->searchView()->clearButton()->isHidden());

    // While loading a tap neither selects nor searches.
    f.tapItem(tags->cateCollectionView(), 1);
    EXPECT_EQ(started.size(), 1u);
    ASSERT_TRUE(f.settle([&] { return !f.loading(); }));
    const std::string body = f.backend.requests(kChat).at(0).body;
    EXPECT_NE(body.find(started[0].toStdString()), std::string::npos);
    EXPECT_EQ(body.find("left over"), std::string::npos);
    f.shot("search-category-selected");

    f.replyBooks(books(1));
    f.submit("stoics");
    EXPECT_FALSE(tags->selectedIndex.has_value());
    ASSERT_TRUE(f.settle([&] { return !f.loading(); }));

    // Close empties the shared results and leaves 0.2 s later.
    QTest::mouseClick(f.screen->screenHeader()->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(f.results().empty());
    f.env.advance(0.1);
    EXPECT_EQ(f.host->presentedViewController(), f.screen.get());
    ASSERT_TRUE(f.settle([&] { return f.host->presentedViewController() == nullptr; }));
}

TEST(SearchScreen, CancellingARunningSearchEmptiesResultsShowsNoErrorAndLeaves) {
    SearchScreen f(false);
    auto listener = std::make_shared<CloseListener>();
    f.screen->delegate = listener;
    f.open();
    f.backend.enqueue(kChat, ScriptedReply::hang());
    f.submit("slow");
    ASSERT_TRUE(f.settle([&] { return f.backend.requests(kChat).size() == 1; }));
    QTest::mouseClick(f.screen->screenHeader()->closeWhenLoadingButton(), Qt::LeftButton);
    f.env.advance(1);
    EXPECT_TRUE(f.screen->notiPopup()->isVisible());
    EXPECT_EQ(listener->closes, 1);  // told before the user answers
    f.shot("search-cancel-popup");
    QTest::mouseClick(f.screen->notiPopup()->acceptButton(), Qt::LeftButton);
    f.env.advance(0.1);
    EXPECT_FALSE(f.screen->notiPopup()->isVisible());
    EXPECT_TRUE(f.results().empty());
    EXPECT_EQ(f.host->presentedViewController(), f.screen.get());
    f.env.advance(0.2);
    ASSERT_TRUE(f.settle([&] { return f.host->presentedViewController() == nullptr; }));
    EXPECT_FALSE(f.screen->errorPopup()->isVisible());
    EXPECT_FALSE(requestCancelledByUser);
}

TEST(SearchScreen, TheGuidedOpenReplaysStoredSuggestionsAndLaysTheCardOverTheFirstResult) {
    SearchScreen f(true);
    const std::vector<BookSearchModel> stored{{"Walden", "Life in the Woods", "Thoreau", {"Economy"}},
                                              {"Emma", "A novel", "Austen", {"One"}}};
    // Stored and published, as a suggestion reply is.
    UserDefaultService::shared().setSuggestionBook(stored);
    ModelManagerImpl::shared().suggestionBookPublisher.accept(stored);
    auto listener = std::make_shared<CloseListener>();
    f.screen->delegate = listener;
    f.screen->selectIndex = CategoryIndexPath{0, 0};
    f.screen->cateSearch = "Personal Development";
    f.open(ModalPresentationStyle::fullScreen);
    EXPECT_TRUE(f.loading());
    EXPECT_EQ(f.screen->categoryView()->selectedIndex, (CategoryIndexPath{0, 0}));
    QTest::mouseClick(f.screen->screenHeader()->closeWhenLoadingButton(), Qt::LeftButton);
    f.env.advance(0.5);
    EXPECT_FALSE(f.screen->notiPopup()->isVisible());  // the replay cannot be left
    EXPECT_EQ(listener->closes, 0);

    f.env.advance(1.6);
    EXPECT_FALSE(f.loading());
    EXPECT_EQ(f.results(), stored);
    ASSERT_NE(f.screen->guideBgView(), nullptr);
    EXPECT_TRUE(f.screen->guideBgView()->isVisible());
    const QRect firstCell = f.screen->resultSearchView()->aiSearchView()->resultCollectionView()->cellForItem(0)->geometry();
    const QPoint cellInRoot = f.screen->resultSearchView()->aiSearchView()->resultCollectionView()->mapTo(
        f.screen->view(), firstCell.topLeft());
    EXPECT_EQ(f.screen->guideCardButton()->geometry().topLeft(), f.screen->guideBgView()->mapFrom(f.screen->view(), cellInRoot));
    f.shot("search-guide");

    // More results do not lay a second overlay; the card opens the options in the guided mode.
    QWidget* overlay = f.screen->guideBgView();
    ModelManagerImpl::shared().searchResultPublisher.accept(stored);
    f.env.advance(0);
    EXPECT_EQ(f.screen->guideBgView(), overlay);
    QTest::mouseClick(f.screen->guideCardButton(), Qt::LeftButton);
    f.env.advance(1);
    EXPECT_FALSE(overlay->isVisible());
    auto* modal = dynamic_cast<OptionsModal*>(f.screen->presentedViewController());
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->cover, "book_sample_7");
    EXPECT_EQ(modal->bookSearch->title, "Atomic Habits");
    EXPECT_EQ(modal->delegateGuide.get(), static_cast<ViewController*>(f.screen.get()));
    EXPECT_EQ(modal->delegate, nullptr);
    EXPECT_TRUE(f.backend.requests().empty());
}

// Once the tour's card has been taken, nothing of the tour moves the page: Load more at the page's end
// keeps the rows in view while the new ones come and are laid out.
TEST(SearchScreen, LoadMoreAfterTheTourKeepsTheRowsShown) {
    SearchScreen f(true);
    const std::vector<BookSearchModel> stored = f.openOnStoredSuggestions(4);
    ASSERT_EQ(f.results(), stored);
    QTest::mouseClick(f.screen->guideCardButton(), Qt::LeftButton);
    f.env.advance(1);
    ASSERT_NE(f.screen->presentedViewController(), nullptr);
    f.screen->presentedViewController()->dismiss(false);
    f.env.advance(1);

    // Down to Load more with the wheel, and a click on it.
    AiSearchView* block = f.screen->resultSearchView()->aiSearchView();
    QScrollBar* bar = f.screen->scrollView()->verticalScrollBar();
    const QPoint overGrid(196, f.window.height() / 2);
    for (int i = 0; i < 40 && bar->value() < bar->maximum(); ++i) test::wheelAt(&f.window, overGrid, QPoint(0, -120));
    QPushButton* button = block->footerView()->loadMoreButon();
    ASSERT_TRUE(f.window.rect().contains(QRect(button->mapTo(&f.window, QPoint(0, 0)), button->size())));
    const int before = bar->value();
    ASSERT_GT(before, 0);
    loadMoreCount = 4;
    f.replyBooks(books(2, "More"));
    test::clickAt(&f.window, button->mapTo(&f.window, button->rect().center()));
    ASSERT_TRUE(f.settle([&] { return !block->isLoading && f.results().size() == 6u; })) << f.console.text();
    for (int i = 0; i < 30; ++i) {
        f.env.advance(0.1);
        ASSERT_GE(bar->value(), before) << "the page went back up " << (i + 1) * 100 << " ms after the new books";
    }
}

// From the click on the tour's book until the options sheet lies over the screen, the tour's dim stays
// and the results under it keep their place: the same book under the card, the page where it was.
TEST(SearchScreen, TheToursDimAndTheResultsStayUntilTheOptionsSheetLiesOverThem) {
    SearchScreen f(true);
    const std::vector<BookSearchModel> stored = f.openOnStoredSuggestions(6);
    ASSERT_EQ(f.results(), stored);
    CollectionView* grid = f.screen->resultSearchView()->aiSearchView()->resultCollectionView();
    QWidget* card = f.screen->guideCardButton();
    QWidget* dim = f.screen->guideBgView();
    const QPoint onCard = card->mapTo(&f.window, card->rect().center());
    struct Sight {
        std::optional<int> item;  // the result under the tour's card
        QPoint itemAt;
        int scrolled;
        bool operator==(const Sight&) const = default;
    };
    const auto sight = [&] {
        const auto item = grid->indexAt(grid->mapFrom(&f.window, onCard));
        QWidget* cell = item ? grid->cellForItem(*item) : nullptr;
        return Sight{item, cell ? cell->mapTo(&f.window, QPoint(0, 0)) : QPoint(),
                     f.screen->scrollView()->verticalScrollBar()->value()};
    };
    const Sight before = sight();
    ASSERT_TRUE(before.item.has_value());
    ASSERT_TRUE(dim->isVisible());

    AnimatedValue::setFramesEnabled(true);
    test::clickAt(&f.window, onCard);
    auto* modal = dynamic_cast<OptionsModal*>(f.screen->presentedViewController());
    ASSERT_NE(modal, nullptr);
    // The first frame of the slide without the dim, and the first where the results had changed.
    std::optional<int> dimGone, changed;
    int frames = 0;
    for (; modal->isBeingPresented() && frames < 600; ++frames) {
        if (!dimGone && !dim->isVisible()) dimGone = frames;
        if (!changed && sight() != before) changed = frames;
        f.env.advance(1.0 / 60);
    }
    EXPECT_EQ(dimGone, std::nullopt) << "the tour's dim went before the sheet lay over it";
    EXPECT_EQ(changed, std::nullopt) << "the results changed under the sliding sheet";
    AnimatedValue::setFramesEnabled(false);
    EXPECT_GT(frames, 5) << "the sheet did not slide";
    EXPECT_FALSE(modal->isBeingPresented());
    EXPECT_FALSE(dim->isVisible()) << "the tour's dim outlives its step";
}

TEST(SearchScreen, TheSelectedTagScrollsTowardsTheMiddleWithinTheContent) {
    SearchScreen f(false);
    CategoryView tags;
    tags.resize(393, tags.preferredHeight());
    tags.show();
    std::vector<CategoryModel> list;
    for (int i = 0; i < 15; ++i) list.push_back({"c" + std::to_string(i), "Category number " + std::to_string(i), "", ""});
    tags.applyCategories(list);
    f.env.advance(0);
    ASSERT_GT(tags.contentWidth(), 393);
    QScrollBar* bar = tags.cateScrollView()->horizontalScrollBar();
    const int lastOfRow0 = static_cast<int>(tags.listSectionCategories()[0].size()) - 1;
    struct Case {
        CategoryIndexPath path;
        int expected;
    };
    for (const Case& c : {Case{{0, 0}, 0}, Case{{0, lastOfRow0}, tags.contentWidth() - 393}}) {
        tags.selectedIndex = c.path;
        tags.scrollToSelectedCategory();
        EXPECT_EQ(bar->value(), c.expected);
    }
    tags.applyCategories({list[0]});
    tags.selectedIndex = CategoryIndexPath{0, 0};
    tags.scrollToSelectedCategory();
    EXPECT_EQ(bar->value(), 0);
}

TEST(SearchResultView, TheAiSegmentWaitsForResultsAndTheExpertSegmentRevealsFourAtATime) {
    SearchScreen f(false);
    ModelManagerImpl::shared().searchResultPublisher.accept({});
    SearchResultView block;
    block.resize(393, 900);
    block.show();
    f.env.advance(0);
    EXPECT_TRUE(block.loadingSearchFrameView()->isVisible());
    EXPECT_TRUE(block.loadingSearchIndicator()->isAnimating());
    EXPECT_FALSE(block.resultCollectionView()->isVisible());
    EXPECT_FALSE(block.loadMoreButton()->isVisible());
    EXPECT_EQ(block.gridHeight(), static_cast<int>(scaled(266)));

    const std::vector<BookSearchModel> page{{"A", "", "x", {}}, {"B", "", "y", {}}};
    ModelManagerImpl::shared().searchResultPublisher.accept(page);
    f.env.advance(0);
    EXPECT_TRUE(block.resultCollectionView()->isVisible());
    ASSERT_TRUE(block.loadMoreButton()->isVisible());
    EXPECT_FALSE(dynamic_cast<BookCell*>(block.resultCollectionView()->cellForItem(0))->bgThumbImageView()->image());

    // No remote count: no overlay, no request. With one the overlay spins until a different list.
    int asked = 0;
    block.actionLoadMore = [&] { ++asked; };
    loadMoreCount = 0;
    QTest::mouseClick(block.loadMoreButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(block.loadingButtonView()->isVisible());
    f.env.advance(0.5);
    loadMoreCount = 4;
    QTest::mouseClick(block.loadMoreButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    ModelManagerImpl::shared().searchResultPublisher.accept(page);
    f.env.advance(0);
    EXPECT_TRUE(block.loadingButtonView()->isVisible());
    auto longer = page;
    longer.push_back({"C", "", "z", {}});
    ModelManagerImpl::shared().searchResultPublisher.accept(longer);
    f.env.advance(0);
    EXPECT_FALSE(block.loadingButtonView()->isVisible());

    // The expert segment: 10 books from 4 reveal 8, then 10, each after a second; then nothing.
    block.filterBooksArr.resize(10);
    block.itemCount = 4;
    block.selectSegment(1);
    for (int expected : {8, 10}) {
        f.env.advance(0.5);
        QTest::mouseClick(block.loadMoreExpertButton(), Qt::LeftButton);
        EXPECT_TRUE(block.loadingButtonExpertView()->isVisible());
        ASSERT_TRUE(f.settle([&] { return block.itemCount == expected; }));
        EXPECT_FALSE(block.loadingButtonExpertView()->isVisible());
    }
    f.env.advance(0.5);
    QTest::mouseClick(block.loadMoreExpertButton(), Qt::LeftButton);
    EXPECT_FALSE(block.loadingButtonExpertView()->isVisible());
    test::saveGalleryShot(&block, "search-result-view-expert", colorCream());
}

TEST(SearchResultView, AFreshFreeBookCardShowsTheFirstCoverAndNoText) {
    FreeBooksCell cell;
    cell.resize(393, 130);
    EXPECT_TRUE(cell.thumbBookImageView()->image().has_value());
    for (QLabel* label : std::initializer_list<QLabel*>{cell.thumbTitleLabel(), cell.thumbAuthorLabel(), cell.titleLabel(),
                                                         cell.authorLabel(), cell.subtitleLabel()})
        EXPECT_TRUE(label->text().isEmpty());
}

TEST(SearchScreen, ATagAfterAFailedTokenRequestSearchesTheCategoryNotTheOldText) {
    SearchScreen f(false);
    UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", 0});  // stale: a token is fetched first
    f.backend.enqueue("/api/v1/auth/access-token", ScriptedReply::json(500, R"({"detail":"down"})"));
    f.open();
    f.submit("forgotten text");
    ASSERT_TRUE(f.settle([&] { return f.screen->errorPopup()->isVisible(); })) << f.console.text();
    EXPECT_FALSE(f.loading());
    EXPECT_TRUE(f.screen->categoryView()->shouldAllowSelection);  // the tags work again
    f.screen->errorPopup()->hide();

    f.replyBooks(books(1));
    f.tapItem(f.screen->categoryView()->cateCollectionView(), 0);
    ASSERT_TRUE(f.settle([&] { return f.backend.requests(kChat).size() == 1 && !f.loading(); })) << f.console.text();
    const std::string body = f.backend.requests(kChat)[0].body;
    EXPECT_EQ(body.find("forgotten text"), std::string::npos);
}

TEST(SearchScreen, AFailedSearchLeavesNoGapWhereTheResultsWere) {
    SearchScreen f(false);
    ModelManagerImpl::shared().suggestionBookPublisher.accept({{"Walden", "", "Thoreau", {}}, {"Emma", "", "Austen", {}}});
    f.open();
    f.replyBooks(books(6));
    f.submit("habits");
    ASSERT_TRUE(f.settle([&] { return !f.loading() && f.screen->resultSearchView()->isVisible(); })) << f.console.text();

    f.backend.enqueue(kChat, ScriptedReply::json(500, R"({"detail":"down"})"));
    f.submit("more habits");
    ASSERT_TRUE(f.settle([&] { return f.screen->errorPopup()->isVisible(); })) << f.console.text();
    f.screen->errorPopup()->hide();
    f.env.advance(0.5);
    ASSERT_TRUE(f.screen->youMayWantToReadView()->isVisible());
    if (!f.screen->resultSearchView()->isVisible()) {
        // The suggestions follow the tags as they do before any search.
        const int tagsBottom = f.screen->categoryView()->geometry().bottom() + 1;
        EXPECT_LE(f.screen->youMayWantToReadView()->y() - tagsBottom, static_cast<int>(scaled(30)) + 1);
    }
    f.shot("search-after-failure");
}

// A server error whose description is one word of 4,096 letters (a token, an address, base64): its
// details are laid out while the card shows, before anyone asks for them; they open from "See Details" on
// that layout and close on Escape; the word is shown whole and in order, in lines no wider than the label
// (how long the opening takes is the detail label benchmark's to tell).
TEST(SearchScreen, TheDetailsOfAnErrorThatIsOneLongWordAreLaidOutBeforeTheyOpenAndShowItWhole) {
    SearchScreen f(false);
    f.open();
    QString word;
    for (int i = 0; i < 4096; ++i) word += QChar('a' + i % 26);
    f.backend.enqueue(kChat, ScriptedReply::json(500, json{{"detail", word.toStdString()}}.dump()));
    f.submit("habits");
    ErrorNotificationPopup* popup = f.screen->errorPopup();
    ASSERT_TRUE(f.settle([&] { return popup->isVisible(); })) << f.console.text();
    f.env.advance(1);
    ASSERT_TRUE(popup->tappableRange());
    const AttributedLabel* message = popup->subtitleLabel();
    const QPoint seeDetails =
        message->mapTo(&f.window, test::pointOfCharacter(*message, popup->tappableRange()->location + 1).toPoint());

    auto* label = dynamic_cast<WordKeepingLabel*>(popup->errorDetailLabel());
    ASSERT_NE(label, nullptr);
    // The lines of the layout made while the card shows. Their texts share their letters with every copy
    // the label hands out of that same layout (Qt's implicit sharing); a layout made again would hand out
    // new ones.
    std::vector<WordKeepingLabel::Line> laidOut;
    int width = 0;
    const auto sameLayout = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(label->width(), width) << "the label keeps its width";
        const auto lines = label->linesFor(width);
        ASSERT_EQ(lines.size(), laidOut.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].text.constData(), laidOut[i].text.constData()) << "line " << i << " laid out again";
    };
    EXPECT_EQ(popup->errorFrame()->height(), 0) << "the details are closed";
    EXPECT_EQ(label->text(), word);
    width = label->width();
    ASSERT_GT(width, 0);
    laidOut = label->linesFor(width);
    ASSERT_GT(laidOut.size(), 1u);
    {
        test::MainThreadWatch opening;
        test::clickAt(&f.window, seeDetails);
        // Each step of the opening drawn as the event loop would draw it.
        for (int step = 0; step < 10; ++step) {
            f.env.advance(0.05);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(label->text(), word);
        EXPECT_GT(popup->errorFrame()->height(), label->y());
        EXPECT_GT(opening.paintsOf(label), 0) << "the details are drawn";
        sameLayout("opened");
    }
    QString shown;
    for (const auto& line : laidOut) {
        EXPECT_LE(QFontMetricsF(line.font).horizontalAdvance(line.text), width) << line.text.toStdString();
        EXPECT_GE(line.font.pixelSize(), label->font().pixelSize() / 2);
        shown += line.text;
    }
    EXPECT_EQ(shown, word);
    // The details area ends within a line: that line is left out, not sliced through its letters.
    const QWidget* area = popup->errorFrame();
    int whole = label->y();  // the bottom of the last line wholly in the area
    for (const auto& line : laidOut) {
        const int next = whole + QFontMetrics(line.font).lineSpacing();
        if (next > area->height()) break;
        whole = next;
    }
    ASSERT_LT(whole, area->height());
    const QImage window = f.window.grab().toImage();
    // The grab is in device pixels: at a scaled desktop's ratio the area's rows are read where they lie.
    const qreal ratio = window.devicePixelRatio();
    const QPoint origin = area->mapTo(&f.window, QPoint(0, 0));
    // Device rows wholly below the last whole line and inside the area; columns across the label.
    const auto device = [&](int logical, double round(double)) { return static_cast<int>(round(logical * ratio)); };
    int inked = 0;
    const int left = device(origin.x() + label->x(), std::floor);
    const int right = device(origin.x() + label->geometry().right() + 1, std::ceil);
    for (int y = device(origin.y() + whole, std::ceil); y < device(origin.y() + area->height(), std::floor); ++y)
        for (int x = left; x < right; ++x) inked += qGray(window.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_EQ(inked, 0);
    sameLayout("drawn whole");
    f.shot("ErrorPopup-long-word");

    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&f.window),
                    Qt::Key_Escape);
    f.env.advance(1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->isVisible());
    sameLayout("closed");
}
