#include <gtest/gtest.h>

#include <QFontMetrics>
#include <functional>
#include <memory>
#include <set>
#include <vector>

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
