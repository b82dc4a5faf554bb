/*
 * UI tests that drive a phone-sized window with a simulated hand and check that a press counts as
 * a tap only when it is released back where it began. They cover items in a list, a grid and
 * Home's shelf, the reader's text, the dim behind a popup card and a sheet, and the reader's
 * long-press menu. The fixture first sets up the screen size, a counting interstitial service, the
 * stores and the guide flag, and then shows one root at a time in `window_`. `press` replays a
 * path and then advances the clock so that whatever the release triggers has run before the
 * checks.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Bases/BaseViewController.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/ListView.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Network/ChatTransport.h"
#include "Platform/ScreenMetrics.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/ScreenTest.h"
#include "Support/Ui/ScreenTestSupport.h"
#include "Support/Ui/ShownWindow.h"
#include "Views/Detail/AdjustBottomView.h"
#include "Views/Detail/ChapterDetailCell.h"
#include "Views/Detail/ChapterModal.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Detail/ReadDetailView.h"
#include "Views/Detail/SelectChapterDelegate.h"
#include "Views/Home/BookInShelfCell.h"
#include "Views/Home/BookShelfView.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Library/LibraryView.h"
#include "Views/Library/LibraryViewController.h"

using namespace vireloom;

namespace {

// Builds a finished book whose chapters all share one text, with ids c1…cN and titles "Chapter
// 1"…"Chapter N", because the builder's index is zero-based.
BookModel bookOf(int chapters, const std::string& content) {
    return test::BookBuilder("read")
        .title("Small Habits")
        .author("A. Writer")
        .lastRead(1)
        .done(true)
        .chapters(chapters, [&](int i) {
            return test::ChapterBuilder("c" + std::to_string(i + 1))
                .title("Chapter " + std::to_string(i + 1))
                .content(content)
                .done(true);
        });
}

// Records each chosen chapter by title: the zero-based index plus one matches `bookOf`'s titles,
// so index 39 is recorded as "Chapter 40". It does not own the vector, which must outlive it.
struct ChosenChapters : SelectChapterDelegate {
    std::vector<std::string>* opened;
    explicit ChosenChapters(std::vector<std::string>* into) : opened(into) {}
    void selectChapter(std::int64_t index) override { opened->push_back("Chapter " + std::to_string(index + 1)); }
};

// A hand presses, moves and lets go over the phone-sized window, as a person does with a mouse.
class PressAndRelease : public test::ScreenTest {
protected:
    // Runs in this order so that the counting interstitials and the started stores are in place
    // before any test shows a screen. `EXPECT_TRUE` is used because an `ASSERT` cannot return from
    // a constructor.
    PressAndRelease() {
        AnimatedValue::setFramesEnabled(false);
        ScreenMetrics::setSize({393, 852});
        InterstitialAdService::setSharedForTesting(&interstitials_);
        EXPECT_TRUE(test::startStoresWithRemoteConfig(env, "{}"));
        UserDefaultService::shared().setIsShowGuide(false);
    }
    // Clears the error and the root before the fixture's members go, then unhooks the shared
    // interstitial service so that nothing keeps a pointer to the member after it is destroyed.
    ~PressAndRelease() override {
        lastApiError.reset();
        if (window_) window_->setRootViewController(nullptr);
        InterstitialAdService::setSharedForTesting(nullptr);
    }

    // Assigning `window_` destroys any window shown before, so each call starts a new screen.
    void show(std::shared_ptr<ViewController> root) { window_ = test::showInWindow(std::move(root), env); }
    // Maps the widget's origin into window coordinates and keeps its size, so rects of nested
    // widgets can be compared with points given to the hand.
    QRect inWindow(const QWidget* w) const { return {w->mapTo(window_.get(), QPoint()), w->size()}; }
    // Gives an empty rect when the cell is not laid out, and the tests' `contains` checks then
    // fail on it.
    QRect itemIn(CollectionView* view, int index) const {
        CollectionViewCell* cell = view->cellForItem(index);
        return cell ? inWindow(cell) : QRect();
    }
    // The reader over a plain screen, showing its first chapter.
    DetailViewController* openReader(const BookModel& book) {
        // The library gets the book and the clock advances by zero, so queued work runs before the
        // reader opens.
        ModelManagerImpl::shared().addBookToLibrary(book);
        env.advance(0);
        auto opener = std::make_shared<ViewController>();
        show(opener);
        DetailViewController::openReader(*opener, book);
        // One second lets the presentation finish; the result is null unless a navigation
        // controller with a reader on top was presented.
        env.advance(1);
        auto* nav = dynamic_cast<NavigationController*>(opener->presentedViewController());
        return nav ? dynamic_cast<DetailViewController*>(nav->topViewController()) : nullptr;
    }
    // Presses at the first point, goes through the others and lets go at the last, slowly.
    void press(const std::vector<QPoint>& path) {
        // The hand presses on construction at the first point, and each further point is reached
        // in steps before the release.
        test::Hand hand(window_.get(), path.front());
        for (std::size_t i = 1; i < path.size(); ++i) hand.moveTo(path[i], 8, 30);
        hand.release();
        env.advance(1);
    }

    // Declared before `window_`, so it is destroyed after the window.
    test::CountingInterstitials interstitials_;
    std::unique_ptr<Window> window_;
};

}  // namespace

// Over a list, a grid and Home's shelf, where nothing follows the pointer the way it goes: a release on
// another item opens nothing, also one that lies a few pixels from the press; a release back on the
// pressed item opens it, however far the pointer went between.
TEST_F(PressAndRelease, AReleaseOpensTheItemItPressedAndNoOther) {
    std::vector<std::string> opened;
    std::shared_ptr<ChosenChapters> chosen = std::make_shared<ChosenChapters>(&opened);
    struct Case {
        const char* name;
        std::function<CollectionView*()> open;
        int pressed, other, neighbour;  // the other lies far from the pressed item, the neighbour beside it
        std::string opens;
    };
    // For each case the expected id is the one the pressed item opens. The chapter list presses
    // its last row 39, with 38 beside it and 36 farther off. The shelf starts at item 1 because
    // item 0 is the add-book item.
    const Case cases[] = {
        {"My Books",
         [&]() -> CollectionView* {
             ModelManagerImpl::shared().libraryPublisher.accept(test::numberedBooks(2, [](int i) {
                 return test::BookBuilder("b" + std::to_string(i)).title("Book " + std::to_string(i)).author("W").build();
             }));
             auto library = std::make_shared<LibraryViewController>();
             show(std::make_shared<NavigationController>(library));
             library->libraryView()->openBookAction = [&](const BookModel& b) { opened.push_back(b.id); };
             return library->libraryView()->libraryCollectionView();
         },
         0, 1, 1, "b1"},
        {"the end of a 40-chapter list",
         [&]() -> CollectionView* {
             DetailViewController* reader = openReader(bookOf(40, "A short summary."));
             if (!reader) return nullptr;
             reader->adjustBottomView()->menuBtn()->click();
             env.advance(1);
             auto* list = dynamic_cast<ChapterModal*>(reader->presentedViewController());
             if (!list) return nullptr;
             // `chosen` is owned by the test, so the delegate lives through every press.
             list->seleteDelegate = chosen;
             // An offset far past the content leaves the list at its end, so the last rows are the
             // ones on screen.
             list->chapterTableView()->setContentOffset({0, 1e6}, false);
             env.advance(0.1);
             return list->chapterTableView();
         },
         39, 36, 38, "Chapter 40"},
        {"Home's shelf",
         [&]() -> CollectionView* {
             ModelManagerImpl::shared().libraryPublisher.accept(test::numberedBooks(5, [](int i) {
                 return test::BookBuilder("b" + std::to_string(i)).title("Book " + std::to_string(i)).author("W").done(true).build();
             }));
             env.advance(0);
             auto home = std::make_shared<HomeViewController>();
             show(std::make_shared<NavigationController>(home));
             env.advance(1);
             home->bookShelfView()->tapItemAction = [&](const BookModel& b) { opened.push_back(b.id); };
             home->bookShelfView()->tapAddBookAction = [&] { opened.push_back("add"); };
             // The first plank: the add-book item, then the books, side by side.
             auto* plank = dynamic_cast<BookInShelfCell*>(home->bookShelfView()->bookCollectionView()->cellForItem(0));
             if (!plank) return nullptr;
             // Zero margins scroll Home just enough that the first plank is visible.
             home->scrollView()->ensureWidgetVisible(plank, 0, 0);
             env.advance(0.1);
             return plank->bookCollectionView();
         },
         1, 2, 2, "b1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        CollectionView* view = c.open();
        ASSERT_NE(view, nullptr);
        const QRect pressed = itemIn(view, c.pressed), other = itemIn(view, c.other), beside = itemIn(view, c.neighbour);
        // Both rects must lie fully in the window; an empty rect from `itemIn` fails here too.
        ASSERT_TRUE(window_->rect().contains(pressed) && window_->rect().contains(other)) << "the items are not in view";
        const QPoint at = pressed.center();

        // A press just inside the edge the neighbour lies beyond, let go 9 px on, over the neighbour.
        const bool sideways = beside.left() > pressed.right();
        const QPoint edge = sideways ? QPoint(pressed.right() - 2, at.y()) : QPoint(at.x(), pressed.top() + 2);
        const QPoint onNeighbour = edge + (sideways ? QPoint(9, 0) : QPoint(0, -9));
        // This part runs only when 9 px really lands on the neighbour; with wider gaps it is
        // skipped.
        if (beside.contains(onNeighbour)) {
            press({edge, onNeighbour});
            // The message, and so `front()`, is only evaluated when the check fails, which means
            // the vector is not empty then.
            EXPECT_TRUE(opened.empty()) << "a release beside the edge opened " << opened.front();
        }
        opened.clear();
        press({at, other.center()});
        EXPECT_TRUE(opened.empty()) << "a release on another item opened " << opened.front();
        opened.clear();
        // The hand goes out to the other item and comes back 1 px off the start, still inside the
        // pressed item.
        press({at, other.center(), at + QPoint(1, 1)});
        EXPECT_EQ(opened, std::vector<std::string>{c.opens}) << "a release back on the pressed item";
        // Dropping the window before the next case stops stale cells and actions from catching its
        // presses.
        window_.reset();
        env.advance(0.1);
    }
}

// The reader's text too short to scroll, a card's dim and a sheet's dim, where nothing follows the
// pointer: a release where the press began (the pointer gone far and back) is a tap; a drag along the
// text, from the dim onto the card or from the card onto the dim is none.
TEST_F(PressAndRelease, TheReadersTextAndADimTakeOnlyAReleaseWhereThePressBegan) {
    // Sideways along the text, which nothing follows.
    {
        SCOPED_TRACE("the reader's text");
        // The text is short enough to fit on the page, and the next checks confirm it does not
        // scroll.
        DetailViewController* reader = openReader(bookOf(3, "A summary of two lines that wraps once on the page."));
        ASSERT_NE(reader, nullptr);
        ChapterDetailCell* page = reader->readDetailView()->pageAt(reader->currentIndex);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->scrollView()->verticalScrollBar()->maximum(), 0) << "the chapter's text scrolls";
        const QRect text = inWindow(page->chapterContentLabel());
        // The drag runs from 30 px to 230 px past the label's left edge, so at 260 px wide it
        // stays on the text.
        ASSERT_GE(text.width(), 260);
        const QPoint from(text.left() + 30, text.center().y()), along = from + QPoint(200, 0);
        press({from, along});
        EXPECT_FALSE(reader->isFullScreen()) << "a drag along the text changed the reading mode";
        // After the drag left full screen off, only this return to the start may switch it on.
        press({from, along, from + QPoint(2, 1)});
        EXPECT_TRUE(reader->isFullScreen()) << "a press let go where it began is a tap";
        window_.reset();
    }
    struct Dim {
        const char* name;
        std::function<void()> open;
        std::function<QWidget*()> card;  // a part of the card that is no button
        std::function<QWidget*()> dim;
        std::function<bool()> shows;
    };
    // Both are filled in by the `open` lambdas and read by the later ones, which capture them by
    // reference.
    std::shared_ptr<test::PopupHostScreen> screen;
    DetailViewController* reader = nullptr;
    const Dim dims[] = {
        {"the error card",
         [&] {
             screen = std::make_shared<test::PopupHostScreen>();
             show(std::make_shared<NavigationController>(screen));
             // Set before the popup is shown so the card has an error to show; the fixture's
             // destructor resets it.
             lastApiError = ErrorModel{"504", "The server did not answer in time."};
             screen->showErrorPopup();
             // Closing on a tap only hides the popup, so `shows()` reads `isVisible()` afterwards.
             screen->errorPopup()->hidePopupAction = [&] { screen->errorPopup()->hide(); };
             env.advance(1);
         },
         [&]() -> QWidget* { return screen->errorPopup()->titleLabel(); },
         [&]() -> QWidget* { return screen->errorPopup()->opacityButton(); },
         [&] { return screen->errorPopup()->isVisible(); }},
        {"the display settings' sheet",
         [&] {
             reader = openReader(bookOf(3, "A short summary."));
             if (!reader) return;
             reader->adjustBottomView()->modeTextBtn()->click();
             env.advance(1);
         },
         [&]() -> QWidget* {
             ViewController* sheet = reader ? reader->presentedViewController() : nullptr;
             return sheet ? sheet->view() : nullptr;
         },
         [&]() -> QWidget* { return window_->findChild<QWidget*>("presentationDim"); },
         [&] { return reader && reader->presentedViewController() != nullptr; }},
    };
    for (const Dim& d : dims) {
        SCOPED_TRACE(d.name);
        d.open();
        QWidget* card = d.card();
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(d.shows());
        // Beside the card where the dim shows there, else above it.
        const QRect onCard = inWindow(card) & window_->rect();
        const QPoint cardPoint(onCard.center().x(), onCard.top() + 6);
        // Example: a card starting at x=20 leaves no room beside it, so the dim point is taken 40
        // px above the card's top at the same x.
        const QPoint dimPoint = onCard.left() >= 40 ? QPoint(6, cardPoint.y())
                                                    : QPoint(cardPoint.x(), onCard.top() - 40);
        ASSERT_NE(d.dim(), nullptr);
        // Both points must hit the intended widgets before the presses start, or the case would
        // prove nothing.
        ASSERT_EQ(test::widgetAt(window_.get(), dimPoint), d.dim()) << "no dim beside the card";
        QWidget* onTheCard = test::widgetAt(window_.get(), cardPoint);
        ASSERT_TRUE(onTheCard == card || card->isAncestorOf(onTheCard));
        press({dimPoint, cardPoint});
        EXPECT_TRUE(d.shows()) << "a drag from the dim onto the card closed it";
        press({cardPoint, dimPoint});
        EXPECT_TRUE(d.shows()) << "a drag from the card onto the dim closed it";
        // Released 1 and 2 px from where it started, this press counts as a tap on the dim and
        // closes the card.
        press({dimPoint, cardPoint, dimPoint + QPoint(1, 2)});
        EXPECT_FALSE(d.shows()) << "a press let go on the dim where it began is a tap";
        window_.reset();
        env.advance(0.1);
    }
}

// The reader's long press opens the menu of the text where the pointer rests; going on to Share with the
// button held and letting go there shares the text, and the text behind stays where it was.
TEST_F(PressAndRelease, TheLongPressMenuTakesAChoiceMadeWithTheButtonHeld) {
    std::string content;
    // Sixty wrapping sentences make the text scroll well past 240, so a mid offset can move either
    // way.
    for (int i = 1; i <= 60; ++i) content += "Sentence " + std::to_string(i) + " of the chapter, long enough to wrap. ";
    DetailViewController* reader = openReader(bookOf(3, content));
    ASSERT_NE(reader, nullptr);
    std::vector<QString> shared;
    reader->readDetailView()->shareTextAction = [&](const QString& text) { shared.push_back(text); };
    ChapterDetailCell* page = reader->readDetailView()->pageAt(reader->currentIndex);
    ASSERT_NE(page, nullptr);
    QScrollBar* text = page->scrollView()->verticalScrollBar();
    ASSERT_GT(text->maximum(), 240) << "the chapter's text does not scroll";
    // A value of 120 sits inside the range, so the checks below catch any scroll up or down.
    text->setValue(120);
    // The centre of the part of the label that shows within the scroll view.
    const QPoint at = (inWindow(page->chapterContentLabel()) & inWindow(page->scrollView())).center();

    test::Hand hand(window_.get(), at);
    // Holding still for 0.6 s is what opens the long-press menu.
    env.advance(0.6);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the long press opened no menu";
    ASSERT_EQ(menu->actions().size(), 2);
    ASSERT_EQ(menu->actions()[1]->text(), "Share");
    // Straight down (or up) on to the entry's near end, as a hand goes.
    const QRect entry = menu->actionGeometry(menu->actions()[1]);
    // A point 8 px inside the entry's left end, mapped from the menu to the window through global
    // coordinates.
    const QPoint share = window_->mapFromGlobal(menu->mapToGlobal(QPoint(entry.left() + 8, entry.center().y())));
    // The move must be mostly vertical, which is the direction in which a page scroll would
    // answer.
    ASSERT_GT(std::abs(share.y() - at.y()), std::abs(share.x() - at.x())) << "the menu lies beside the pointer";
    hand.moveTo(share);
    EXPECT_EQ(text->value(), 120) << "going on to the menu scrolled the text";
    hand.release();
    // Half a second lets the share action and the menu's closing run.
    env.advance(0.5);
    EXPECT_EQ(shared.size(), 1u) << "Share was not picked";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu stays open";
    EXPECT_EQ(text->value(), 120);
    EXPECT_FALSE(reader->isFullScreen()) << "the long press and the choice are no tap on the page";
}
