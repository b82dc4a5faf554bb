/*
 * Drives the book overview screen inside a real window and navigation stack. It checks what the
 * screen shows, how its buttons open the reader, the delete dialog and the cover picker, and how
 * it lays out long titles, authors and chapter names. The fixture hides the guide, delivers a
 * remote config and shows a window rooted at a navigation controller; openPage then adds a built
 * book to the shared library and pushes a cover page for it. The model manager is a shared
 * singleton, so tests that open several pages remove the book before opening the next one. Each
 * action is followed by env.advance so that pushes, presentations and relayed updates have run
 * before the checks.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "Components/Header/ScreenHeader.h"
#include "Components/Others/ElidedLabel.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/NotificationPopup.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Services/JsonService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Detail/ReadingMode.h"
#include "Views/Overview/BasicInfoBookView.h"
#include "Views/Overview/ChapterBookSum.h"
#include "Views/Overview/ChapterSummarizeView.h"
#include "Views/Overview/CoverBookCell.h"
#include "Views/Overview/CoverBookViewController.h"
#include "Views/Overview/CoverViewController.h"
#include "Views/Overview/ThumbBookSumarizeView.h"

using namespace vireloom;

namespace {

// Builds the sample book with id "o" and three chapters. For an unfinished book chapters 0 and 1
// are done and chapter 2 is not, so the third row is the one that stays dimmed and ignores taps.
// lastRead(1, 99.9f) puts the reader at chapter 1, which Read and Listen reopen, and 99.9 shows as
// "99% completed".
BookModel book(bool done) {
    return test::BookBuilder("o")
        .title("Deep Work")
        .subtitle("Rules for focused success")
        .author("C. Author")
        .introduction("A book about attention.")
        .thumb("book_sample_3")
        .lastRead(1, 99.9f)
        .done(done)
        .chapters(3, [&](int i) {
            // The lambda runs once for each index 0..2: chapter 0 gets the id "o-intro" and the
            // others get "c1" and "c2".
            return test::ChapterBuilder(i == 0 ? "o-intro" : "c" + std::to_string(i))
                .title("Part " + std::to_string(i))
                .content("Text")
                .done(done || i < 2);
        });
}

// Members are built in declaration order, so the 393-point screen width is in force before the
// environment, the window and the controllers are created; home is the root that Delete returns
// to.
struct OverviewFixture : ::testing::Test {
    test::ScreenWidth width{393};
    test::TestEnvironment env;
    Window window;
    std::shared_ptr<BaseViewController> home = std::make_shared<BaseViewController>();
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(home);
    // Set by openPage and null until then.
    std::shared_ptr<CoverViewController> page;

    // The guide is switched off and a remote config is delivered before the window shows, and the
    // model manager singleton is created ahead of the window.
    void SetUp() override {
        UserDefaultService::shared().setIsShowGuide(false);
        RemoteConfigManagerImpl::shared().didGetConfigPublisher.accept(true);
        ModelManagerImpl::shared();
        // Lets zero-delay work queued by the calls above run before the root controller is set.
        env.advance(0);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        env.advance(1);
    }
    // Adds the book to the library before pushing, because the page's progress and the reader
    // follow the library's copy. It then pushes an animated page and waits a second for the push
    // to finish.
    void openPage(const BookModel& b) {
        ModelManagerImpl::shared().addBookToLibrary(b);
        page = std::make_shared<CoverViewController>();
        page->bookModel = b;
        nav->pushViewController(page, true);
        env.advance(1);
    }
    // The reader is presented wrapped in its own navigation controller. Returns null when nothing
    // is presented, or when the presented or top controller is not of the expected type.
    DetailViewController* detail() {
        auto* detailNav = dynamic_cast<NavigationController*>(page->presentedViewController());
        return detailNav ? dynamic_cast<DetailViewController*>(detailNav->topViewController()) : nullptr;
    }
    // Reads the first library entry. Callers keep the library to exactly this one book, and it
    // must not be empty when this is called.
    BookModel stored() const { return ModelManagerImpl::shared().libraryPublisher.value().front(); }
};

}  // namespace

TEST_F(OverviewFixture, ThePageShowsTheBookAndFollowsTheLibrarysProgress) {
    openPage(book(false));
    BasicInfoBookView* info = page->basicInfoBookView();
    EXPECT_EQ(info->countChapLabel()->text(), "3 chapters");
    EXPECT_EQ(info->titleBookLabel()->text(), "Deep Work");
    EXPECT_EQ(info->progressLabel()->text(), "99% completed");
    EXPECT_TRUE(page->continueSumButton()->isVisible());
    // With the continue button shown the bottom bar is 160 tall, within 1; a finished book drops
    // it to 90.
    EXPECT_NEAR(page->contentBottomView()->height(), 160, 1);
    ASSERT_EQ(page->chapterBookSum()->rows().size(), 3u);
    // Chapter 2 is not done, so its button is drawn at 0.35 opacity.
    EXPECT_EQ(viewAlpha(page->chapterBookSum()->rows()[2]->chapterButton()), 0.35);
    test::saveGalleryShot(&window, "Overview", colorCream());

    // Progress set through the library reaches the page's label without reopening the page.
    ModelManagerImpl::shared().setLibraryBookProgress("o", 100);
    env.advance(0.5);
    EXPECT_EQ(info->progressLabel()->text(), "100% completed") << "the relay's new value shows at once";

    // Two rebuilds in a row must replace the rows, not append to them: three chapters still give
    // three rows.
    page->chapterBookSum()->reloadChapterRows(page->chapterArr(), book(false));
    page->chapterBookSum()->reloadChapterRows(page->chapterArr(), book(false));
    env.advance(0.1);
    EXPECT_EQ(page->chapterBookSum()->rows().size(), 3u) << "one row per chapter after two rebuilds";
}

TEST_F(OverviewFixture, AFullySummarisedBookHasNoContinueButtonAndAShortBar) {
    openPage(book(true));
    EXPECT_FALSE(page->continueSumButton()->isVisible());
    EXPECT_NEAR(page->contentBottomView()->height(), 90, 1);
    // The hidden continue button also takes no height, which is what shortens the bar to 90.
    EXPECT_EQ(page->continueSumButton()->height(), 0);
}

TEST_F(OverviewFixture, ReadListenAndRowsOpenTheReaderWhereTheyShould) {
    openPage(book(false));
    // Each case taps a control and expects a reader with this mode and start index: Read and
    // Listen resume at the last-read chapter 1, and the first row opens chapter 0.
    struct Case {
        std::function<void()> tap;
        bool readMode;
        std::int64_t index;
    } cases[] = {{[&] { page->readButton()->click(); }, true, 1},
                 {[&] { page->listenButton()->click(); }, false, 1},
                 {[&] { page->chapterBookSum()->rows()[0]->chapterButton()->click(); }, true, 0}};
    for (auto& c : cases) {
        c.tap();
        env.advance(1);
        DetailViewController* reader = detail();
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->isReadMode, c.readMode);
        EXPECT_EQ(reader->currentIndex, c.index);
        EXPECT_TRUE(reader->isCover);
        // The reader is closed before the next case, so each tap starts from a page with nothing
        // presented.
        reader->closeDetail();
        env.advance(1);
        EXPECT_EQ(page->presentedViewController(), nullptr);
    }
    // Row 2 belongs to the unfinished chapter.
    page->chapterBookSum()->rows()[2]->chapterButton()->click();
    env.advance(1);
    EXPECT_EQ(page->presentedViewController(), nullptr) << "an unsummarised row ignores taps";

    // The library lost the book: Read does nothing, a row puts the book back first.
    ModelManagerImpl::shared().removeBookFromLibrary("o");
    // With the book gone from the library, Read presents nothing. Tapping a done row afterwards
    // adds the book back (one entry again) and opens the reader.
    page->readButton()->click();
    env.advance(1);
    EXPECT_EQ(page->presentedViewController(), nullptr);
    page->chapterBookSum()->rows()[1]->chapterButton()->click();
    env.advance(1);
    EXPECT_EQ(ModelManagerImpl::shared().libraryPublisher.value().size(), 1u);
    EXPECT_NE(detail(), nullptr);
}

TEST_F(OverviewFixture, DeleteAsksFirstThenRemovesTheBookAndLeaves) {
    openPage(book(false));
    // Delete only shows the confirm popup; Cancel hides it and leaves the library unchanged.
    page->deleteButton()->click();
    env.advance(1);
    EXPECT_TRUE(page->notiPopup()->isVisible());
    EXPECT_EQ(page->notiPopup()->titleLabel()->text(), "Confirm Delete");
    page->notiPopup()->cancelButton()->click();
    env.advance(1);
    EXPECT_FALSE(page->notiPopup()->isVisible());
    EXPECT_EQ(ModelManagerImpl::shared().libraryPublisher.value().size(), 1u);
    page->deleteButton()->click();
    env.advance(1);
    // Accept removes the book and pops back to the home controller.
    page->notiPopup()->acceptButton()->click();
    env.advance(1);
    EXPECT_TRUE(ModelManagerImpl::shared().libraryPublisher.value().empty());
    EXPECT_EQ(nav->topViewController(), home.get());
}

TEST_F(OverviewFixture, APickedCoverShowsAtOnceIsStoredAndClosesThePicker) {
    openPage(book(false));
    page->coverBookButton()->click();
    env.advance(1);
    auto* picker = dynamic_cast<CoverBookViewController*>(page->presentedViewController());
    ASSERT_NE(picker, nullptr);
    auto* grid = picker->coverBookCollectionView();
    // The picker offers 13 covers in cells 111 wide and 156 tall at this screen width.
    EXPECT_EQ(grid->numberOfItems(), 13);
    EXPECT_NEAR(grid->frameForItem(0).width(), 111, 0.01);
    EXPECT_EQ(grid->frameForItem(0).height(), 156);
    test::saveGalleryShot(&window, "Overview-cover-picker", colorCream());
    picker->screenHeader()->closeButton()->click();
    env.advance(1);
    EXPECT_EQ(page->presentedViewController(), nullptr);
    EXPECT_EQ(stored().thumb, "book_sample_3") << "closing changes nothing";

    // Row r picks book_sample_(r+1): row 12 gives book_sample_13 and row 0 gives book_sample_1.
    // Each tap stores the cover in the library and dismisses the picker.
    for (auto [row, name] : {std::pair{12, "book_sample_13"}, {0, "book_sample_1"}}) {
        page->coverBookButton()->click();
        env.advance(1);
        dynamic_cast<CoverBookViewController*>(page->presentedViewController())->coverBookCollectionView()->tapItem(row);
        env.advance(1);
        EXPECT_EQ(page->presentedViewController(), nullptr);
        EXPECT_EQ(stored().thumb, name);
    }
    EXPECT_EQ(page->bookModel->thumb, "book_sample_3") << "the page's own record is not replaced";
}

TEST_F(OverviewFixture, TheCoverPickerWritesTheWholeTitleOnEveryCoverUpToFourLines) {
    struct Case {
        const char* title;
        int lines;  // lines shown on a 111-point cover
        bool shortened;
    };
    // A two-word title wraps to two lines and one short word takes one line. The long title needs
    // more than four lines, so it is cut to four and ends in an ellipsis.
    const Case cases[] = {
        {"Atomic Habits", 2, false},
        {"Deep", 1, false},
        {"The Extraordinarily Long and Winding Title of a Book That Never Seems to End at All", 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        BookModel b = book(false);
        b.title = c.title;
        openPage(b);
        QTest::mouseClick(page->coverBookButton(), Qt::LeftButton, {}, page->coverBookButton()->rect().center());
        env.advance(1);
        auto* picker = dynamic_cast<CoverBookViewController*>(page->presentedViewController());
        ASSERT_NE(picker, nullptr);
        CollectionView* grid = picker->coverBookCollectionView();
        // Each item is scrolled to the centre and given 0.1 s before its cell is fetched, so the
        // cell exists and has its layout.
        for (int i = 0; i < grid->numberOfItems(); ++i) {
            grid->scrollToItem(i, ScrollPosition::centeredVertically, false);
            env.advance(0.1);
            auto* cell = qobject_cast<CoverBookCell*>(grid->cellForItem(i));
            ASSERT_NE(cell, nullptr) << i;
            QLabel* title = cell->titleLabel();
            const int lineHeight = title->fontMetrics().lineSpacing();
            // The title is 28 narrower than its cell.
            EXPECT_EQ(title->width(), cell->width() - 28) << i;
            // As many lines as the text takes at that width, at most four.
            EXPECT_GE(title->height(), std::min(title->heightForWidth(title->width()), 4 * lineHeight) - 1) << i;
            // The line count is the height divided by the line spacing, rounded to nearest: with a
            // spacing of 20, a height of 41 gives (41 + 10) / 20 = 2.
            EXPECT_EQ((title->height() + lineHeight / 2) / lineHeight, c.lines) << i;
            // No word is cut at the sides; a title longer than four lines ends the fourth in an ellipsis.
            for (const QString& word : title->text().split(' '))
                EXPECT_LE(title->fontMetrics().horizontalAdvance(word), title->width()) << i << " " << word.toStdString();
            EXPECT_LE(title->heightForWidth(title->width()), 4 * lineHeight) << "nothing is cut at the bottom: " << i;
            // When cut, the shown text ends in U+2026 and the full title is kept as the accessible
            // name; otherwise the text is the title itself.
            EXPECT_EQ(title->text().endsWith(QChar(0x2026)), c.shortened) << i;
            EXPECT_EQ(c.shortened ? title->accessibleName() : title->text(), QString(c.title)) << i;
        }
        if (c.lines == 4) {
            grid->scrollToItem(0, ScrollPosition::centeredVertically, false);
            env.advance(0.1);
            test::saveGalleryShot(&window, "Overview-cover-picker-long-title", colorCream());
        }
        // Closes the picker, pops the page and removes the book, so the next case opens its page
        // on an empty library and stored() finds a single entry.
        picker->screenHeader()->closeButton()->click();
        env.advance(1);
        nav->popViewController(false);
        env.advance(1);
        ModelManagerImpl::shared().removeBookFromLibrary("o");
        env.advance(0.5);
    }
}

TEST_F(OverviewFixture, AVeryLongAuthorEndsInAnEllipsisOnTheCoversAndIsWrappedWholeBelowThem) {
    const QString author = "Maximiliana Theodora von Hohenberg-Wittelsbach, with Bartholomew Ashcombe-Fairweather";
    BookModel b = book(false);
    b.author = author.toStdString();
    openPage(b);
    // Checks a single-line eliding label. Its full text has no surrounding blanks, the shown text
    // ends in an ellipsis and fits the contents width, and the label is at least one font line
    // tall.
    const auto endsInEllipsis = [](ElidedLabel* label) {
        SCOPED_TRACE(label->shownText().toStdString());
        EXPECT_EQ(label->text(), label->text().trimmed());
        EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026)));
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), label->contentsRect().width());
        EXPECT_GE(label->height(), label->fontMetrics().height());
    };
    ElidedLabel* onCover = page->thumbBookSumarizeView()->authorLabel();
    EXPECT_EQ(onCover->text(), author);
    endsInEllipsis(onCover);
    // Below the cover the name wraps onto as many lines as it takes, none cut at the side or the bottom.
    QLabel* below = page->basicInfoBookView()->authorBookLabel();
    EXPECT_EQ(below->text(), author);
    // The label is tall enough for all its wrapped lines and at least two lines tall, so this
    // author does wrap.
    EXPECT_GE(below->height(), below->heightForWidth(below->width()));
    EXPECT_GE(below->height(), 2 * below->fontMetrics().lineSpacing());
    test::saveGalleryShot(&window, "Overview-long-author", colorCream());

    QTest::mouseClick(page->coverBookButton(), Qt::LeftButton, {}, page->coverBookButton()->rect().center());
    env.advance(1);
    auto* picker = dynamic_cast<CoverBookViewController*>(page->presentedViewController());
    ASSERT_NE(picker, nullptr);
    // Cell 0 of the picker shows the same author and elides it the same way as the page's cover.
    auto* cell = qobject_cast<CoverBookCell*>(picker->coverBookCollectionView()->cellForItem(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->authorLabel()->text(), author);
    endsInEllipsis(cell->authorLabel());
    test::saveGalleryShot(&window, "Overview-cover-picker-long-author", colorCream());
}

// The example book's chapter names take two lines in a row: each row grows to show its name whole,
// with the row's hairline below the name and the next row below that.
TEST_F(OverviewFixture, WhatsInsideShowsEveryChapterNameWholeHoweverManyLinesItTakes) {
    // Loads the guide's example book from JSON; its chapter names are long enough to wrap.
    const std::optional<BookModel> example = JsonService::loadGuideExampleBook();
    ASSERT_TRUE(example.has_value());
    openPage(*example);
    ChapterBookSum* inside = page->chapterBookSum();
    const std::vector<ChapterSummarizeView*> rows = inside->rows();
    ASSERT_EQ(rows.size(), example->chapters.size());
    // A widget's rectangle in the chapter list's coordinates, so rows and their parts can be
    // compared on one axis.
    const auto placeOf = [&](QWidget* w) { return QRect(w->mapTo(inside, QPoint(0, 0)), w->size()); };
    // previousBottom starts at -1 so the first row, whose top may be 0, passes the overlap check.
    int twoLines = 0, previousBottom = -1;
    for (ChapterSummarizeView* row : rows) {
        QLabel* name = row->chapterLabel();
        SCOPED_TRACE(name->text().toStdString());
        // Integer division: a name 2.5 line spacings tall counts as 2 lines.
        const int lines = name->heightForWidth(name->width()) / name->fontMetrics().lineSpacing();
        twoLines += lines >= 2;
        EXPECT_GE(name->height(), name->heightForWidth(name->width())) << "the name's last line is cut";
        const QRect shown = placeOf(name), button = placeOf(row->chapterButton());
        // The name lies inside its row's button, and each button starts below the previous
        // button's bottom.
        EXPECT_TRUE(button.contains(shown));
        EXPECT_GT(button.top(), previousBottom) << "rows overlap";
        previousBottom = button.bottom();
        bool hairlineBelow = false;
        // The hairline is a RoundedView 1 high inside the button; if there are several, the last
        // one found decides.
        for (RoundedView* line : row->chapterButton()->findChildren<RoundedView*>())
            if (line->height() == 1) hairlineBelow = placeOf(line).top() > shown.bottom();
        EXPECT_TRUE(hairlineBelow);
    }
    // At least two names must actually wrap, or multi-line rows would go unchecked.
    EXPECT_GE(twoLines, 2) << "the example book's names show the fault";
    test::saveGalleryShot(inside, "Overview-whats-inside-two-line-names", colorCream());
}
