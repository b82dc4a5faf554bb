#include <gtest/gtest.h>

#include <QFontMetrics>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "Components/Others/LabelFitting.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Components/Others/MiniPlayerView.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"
#include "Services/ModelManagerImpl.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Ui/FreshStores.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/ScreenTest.h"
#include "Views/Guide/GuideBookView.h"
#include "Views/Home/BookHomeCell.h"
#include "Views/Home/BookShelfView.h"
#include "Views/Library/LibraryView.h"
#include "Views/Overview/ThumbBookSumarizeView.h"
#include "Views/Search/AiSearchView.h"
#include "Views/Search/BookCell.h"
#include "Views/Search/BookSearchCell.h"
#include "Views/Search/ListOfBookSearchView.h"

using namespace vireloom;

namespace {

const QStringList kTitles{"Freakonomics", "Superintelligence", "Thinking, Fast and Slow"};
const QString kAuthor = "Steven D. Levitt and Stephen J. Dubner";

// The texts a card prints for one book: the title (on the cover and below it) and the author.
struct Card {
    QWidget* card;
    std::vector<LineLimitedLabel*> titles;
    std::vector<LineLimitedLabel*> authors;
};

struct Surface {
    const char* name;
    // Shows the three books on the surface (kept alive in `made`) and returns their cards.
    std::function<std::vector<Card>(test::TestEnvironment& env, std::vector<std::unique_ptr<QWidget>>& made)> show;
};

std::vector<BookModel> libraryBooks() {
    std::vector<BookModel> books;
    for (int i = 0; i < kTitles.size(); ++i)
        books.push_back(test::BookBuilder("b" + std::to_string(i))
                            .title(kTitles[i].toStdString())
                            .author(kAuthor.toStdString())
                            .thumb("book_sample_" + std::to_string(i + 2))
                            .chapters(1, [](int) { return test::ChapterBuilder("c0").title("One").done(true); }));
    return books;
}

std::vector<BookSearchModel> searchBooks() {
    std::vector<BookSearchModel> books;
    for (const QString& title : kTitles) books.push_back({title.toStdString(), "A subtitle", kAuthor.toStdString(), {"One"}});
    return books;
}

template <typename Widget>
Widget* shown(std::vector<std::unique_ptr<QWidget>>& made, QSize size) {
    auto widget = std::make_unique<Widget>();
    widget->resize(size);
    widget->show();
    made.push_back(std::move(widget));
    return static_cast<Widget*>(made.back().get());
}

std::vector<Card> bookCells(CollectionView* grid) {
    std::vector<Card> cards;
    for (int i = 0; i < grid->numberOfItems(); ++i)
        if (auto* cell = qobject_cast<BookCell*>(grid->cellForItem(i)))
            cards.push_back({cell, {cell->thumbTitleLabel(), cell->titleLabel()}, {cell->thumbAuthorLabel(), cell->authorLabel()}});
    return cards;
}

const std::vector<Surface>& surfaces() {
    static const std::vector<Surface> all{
        {"search grid", [](test::TestEnvironment& env, std::vector<std::unique_ptr<QWidget>>& made) {
             auto* grid = shown<AiSearchView>(made, {393, 700});
             ModelManagerImpl::shared().searchResultPublisher.accept(SearchResultList(searchBooks()));
             env.advance(0);
             return bookCells(grid->resultCollectionView());
         }},
        {"suggestion strip", [](test::TestEnvironment& env, std::vector<std::unique_ptr<QWidget>>& made) {
             auto* strip = shown<ListOfBookSearchView>(made, {520, 298});
             strip->setSuggestionData("You May Want to Read", searchBooks());
             env.advance(0);
             std::vector<Card> cards;
             CollectionView* row = strip->sectionCollectionView();
             for (int i = 0; i < row->numberOfItems(); ++i)
                 if (auto* cell = qobject_cast<BookSearchCell*>(row->cellForItem(i)))
                     cards.push_back({cell, {cell->titleThumbLabel(), cell->nameBookLabel()},
                                      {cell->authorThumbLabel(), cell->authorLabel()}});
             return cards;
         }},
        {"home shelf", [](test::TestEnvironment& env, std::vector<std::unique_ptr<QWidget>>& made) {
             auto* shelf = shown<BookShelfView>(made, {257, 513});
             shelf->setShelfBooks(libraryBooks());
             env.advance(0);
             std::vector<Card> cards;
             for (BookHomeCell* cell : shelf->findChildren<BookHomeCell*>())
                 if (cell->isVisible()) cards.push_back({cell, {cell->titleLabel()}, {cell->authorLabel()}});
             return cards;
         }},
        {"library", [](test::TestEnvironment& env, std::vector<std::unique_ptr<QWidget>>& made) {
             ModelManagerImpl::shared().libraryPublisher.accept(libraryBooks());
             auto* library = shown<LibraryView>(made, {393, 700});
             env.advance(0);
             return bookCells(library->libraryCollectionView());
         }},
        {"tour example card", [](test::TestEnvironment& env, std::vector<std::unique_ptr<QWidget>>& made) {
             std::vector<Card> cards;
             for (const QString& title : kTitles) {
                 auto* card = shown<GuideBookView>(made, {175, 293});
                 card->setBook(title, kAuthor, "A subtitle");
                 cards.push_back({card, {card->thumbTitleLabel(), card->titleLabel()}, {card->thumbAuthorLabel(), card->authorLabel()}});
             }
             env.advance(0);
             return cards;
         }},
        {"mini player", [](test::TestEnvironment& env, std::vector<std::unique_ptr<QWidget>>& made) {
             ModelManagerImpl::shared().libraryPublisher.accept(libraryBooks());
             env.advance(0);
             std::vector<Card> cards;
             for (int i = 0; i < kTitles.size(); ++i) {
                 auto* card = shown<MiniPlayerView>(made, {353, 65});
                 card->configureMiniPlayer("One", 0, "b" + std::to_string(i));
                 cards.push_back({card, {card->nameBookLabel()}, {card->authorBookLabel()}});
             }
             return cards;
         }},
    };
    return all;
}

}  // namespace

class CoverTextFitting : public test::ScreenTest {
protected:
    test::ScreenWidth width{393};
};

TEST_F(CoverTextFitting, EveryCoverShowsLongWordsWholeAndEndsALongAuthorInAnEllipsis) {
    AnimatedValue::setFramesEnabled(false);
    for (const Surface& surface : surfaces()) {
        SCOPED_TRACE(surface.name);
        test::freshStores(env);
        std::vector<std::unique_ptr<QWidget>> made;
        const std::vector<Card> cards = surface.show(env, made);
        std::set<QString> seen;
        for (const Card& card : cards) {
            for (LineLimitedLabel* label : card.titles) {
                const QString title = label->text();
                SCOPED_TRACE(title.toStdString());
                ASSERT_TRUE(kTitles.contains(title));
                seen.insert(title);
                const QFontMetrics metrics(label->font());
                for (const QString& word : title.split(' '))
                    EXPECT_LE(metrics.horizontalAdvance(word), label->width()) << word.toStdString() << " is cut";
                // Broken at spaces only, every line whole inside the label.
                const QStringList lines = label->visibleLines();
                EXPECT_EQ(lines.join(' '), title);
                for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "the last line is cut at the bottom";
                EXPECT_TRUE(card.card->rect().contains(QRect(label->mapTo(card.card, QPoint()), label->size())));
                const QRect drawn(label->mapTo(card.card, QPoint()), QSize(label->width(), label->heightForWidth(label->width())));
                for (LineLimitedLabel* author : card.authors)
                    EXPECT_FALSE(drawn.intersects(QRect(author->mapTo(card.card, QPoint()), author->size()))) << "over the author";
            }
            for (LineLimitedLabel* label : card.authors) {
                const QStringList lines = label->visibleLines();
                ASSERT_EQ(lines.size(), 1);
                const QFontMetrics metrics(label->font());
                EXPECT_LE(metrics.horizontalAdvance(lines[0]), label->width());
                if (metrics.horizontalAdvance(kAuthor) > label->width()) EXPECT_TRUE(lines[0].endsWith(QChar(0x2026))) << lines[0].toStdString();
                else EXPECT_EQ(lines[0], kAuthor);
            }
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(kTitles.size()));
        for (std::size_t i = 0; i < made.size(); ++i)
            test::saveGalleryShot(made[i].get(), QString("Cover-long-titles-%1-%2").arg(surface.name).arg(i).replace(' ', '-'),
                                  colorCream());
    }
}

// A cover text's size is found by halving the sizes between the label's own and half of it, and comes
// out as stepping down one pixel at a time gave it: the first size from the top at which the text fits
// (a fit from that size keeps it), half when none does; also where a shortened text's last line starts
// with a long word at some sizes only, so that a smaller size fits where a larger one does not.
TEST_F(CoverTextFitting, ACoverTextTakesTheLargestSizeAtWhichItFits) {
    const QStringList titles{"Freakonomics", "Superintelligence", "Thinking, Fast and Slow", "Sapiens",
                             "The Seven Habits of Highly Effective People", "Atomic Habits",
                             "Zen and the Art of Motorcycle Maintenance: An Inquiry into Values",
                             "Incomprehensibilities Notwithstanding", "A Brief History of Time",
                             "The Hitchhiker's Guide to the Galaxy", "Steven D. Levitt and Stephen J. Dubner",
                             "I", "Antidisestablishmentarianism and Other Very Long Words of the English Language",
                             // Shortened, with a long word that starts the last line at some sizes only.
                             "The Habits I Values Guide Art Galaxy Motorcycle Superintelligence and Dubner I",
                             "Art Galaxy Slow Highly Dubner The Freakonomics Guide The Superintelligence Guide Values"};
    struct Box {
        int size;
        int lines;
        bool shrinks;
        int width;
        int height;
    };
    const Box boxes[] = {{15, 4, true, 118, -1}, {13, 4, false, 100, -1}, {14, 3, false, 120, 50},
                         {15, 5, true, 90, 80},  {10, 1, false, 110, -1}, {14, 2, true, 150, -1},
                         {15, 5, false, 120, -1}};
    auto fitsAt = [](const QString& text, const Box& box, int px) {
        return fittedFont(appFont(px, FontStyle::Bold), text, box.width, box.lines, box.shrinks, box.height).pixelSize() == px;
    };
    for (const Box& box : boxes) {
        for (const QString& title : titles) {
            SCOPED_TRACE(title.toStdString() + " in " + std::to_string(box.width) + " px, size " + std::to_string(box.size));
            int stepped = box.size;
            while (stepped > box.size / 2 && !fitsAt(title, box, stepped)) --stepped;
            EXPECT_EQ(fittedFont(appFont(box.size, FontStyle::Bold), title, box.width, box.lines, box.shrinks, box.height)
                          .pixelSize(),
                      stepped);
        }
    }
}

// A title of 16,000 characters from a hostile backend is laid out a handful of times on a cover, not
// once per pixel size tried: twice to find it too long even at half size, at most three times more to
// halve the sizes between, and twice for the lines shown.
TEST_F(CoverTextFitting, AVeryLongTitleIsLaidOutAFewTimes) {
    QString title;
    while (title.size() < 16'000) title += "words of a title without end ";
    ThumbBookSumarizeView cover;
    const int before = coverTextLayoutsForTesting();
    cover.configureThumb("book_sample_2", title, kAuthor);
    EXPECT_LE(coverTextLayoutsForTesting() - before, 7);
    EXPECT_EQ(cover.titleLabel()->font().pixelSize(), 7) << "too long for four lines even at half size";
    EXPECT_TRUE(cover.titleLabel()->text().endsWith(QChar(0x2026)));
}

// A cover's texts are fitted to the room the cover is given: a cell handed a book before its first
// size (as a new cell of a shelf or strip is) prints exactly what a cell sized first does, and lays
// its texts out only for that room. A title fitted again in the same box, on another cover, takes the
// size and lines found before without laying it out again.
TEST_F(CoverTextFitting, ACoverFitsItsTextsOnceForTheRoomItIsGiven) {
    const QStringList titles{"Book 1700000001", "Superintelligence", "Thinking, Fast and Slow",
                             "Zen and the Art of Motorcycle Maintenance: An Inquiry into Values",
                             "Antidisestablishmentarianism", "I"};
    for (const QSize size : {QSize(64, 88), QSize(89, 122)}) {
        for (const QString& title : titles) {
            SCOPED_TRACE(title.toStdString() + " on " + std::to_string(size.width()) + " px");
            const BookSearchModel book{title.toStdString(), "", kAuthor.toStdString(), {}};
            BookHomeCell sizedFirst;
            sizedFirst.resize(size);
            sizedFirst.configureSuggestedBook(book, "book_sample_3");

            // The same title and author again, on a new cell given its size after the book.
            BookHomeCell bookFirst;
            const int before = coverTextLayoutsForTesting();
            bookFirst.configureSuggestedBook(book, "book_sample_3");
            bookFirst.resize(size);
            bookFirst.show();
            EXPECT_EQ(coverTextLayoutsForTesting() - before, 0) << "fitted before its size or fitted again";
            for (auto [a, b] : {std::pair{sizedFirst.titleLabel(), bookFirst.titleLabel()},
                                std::pair{sizedFirst.authorLabel(), bookFirst.authorLabel()}}) {
                EXPECT_EQ(a->font(), b->font());
                EXPECT_EQ(a->geometry(), b->geometry());
            }
        }
    }
}
