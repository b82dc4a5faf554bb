/*
 * Tests CollectionView, FlowLayout, AlignLeftCollectionLayout and ListView. Source acts as both
 * data source and delegate: it counts cell requests, end reaches and reported taps, and dequeues
 * every cell under the identifier "cell". CountingCell counts constructions, so reuse shows as a
 * flat count. PaintingCell counts its paints and fills itself with a colour of its index, so a
 * rendered shot can be checked pixel by pixel. The layout tests check itemsInRect against a
 * brute-force scan of frameForItem, and a uniform item size against a provider that returns the
 * same size.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <map>

#include "Extensions/AlignLeftCollectionLayout.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Framework/ListView.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/Gallery.h"

using namespace vireloom;

namespace {

// Counts constructions; cells handed out again do not raise it. Tests that read it reset it first.
class CountingCell : public CollectionViewCell {
public:
    static inline int made = 0;
    CountingCell() { ++made; }
};

// Fills itself with a colour of its item's own and counts the times it is painted.
class PaintingCell : public CollectionViewCell {
public:
    // Keyed by address and erased in the destructor, so a later cell built at the same address
    // does not inherit a count.
    static inline std::map<const PaintingCell*, int> paints;
    // The hue steps 47 degrees per index, for example index 8 gives 376 % 360 = 16, so
    // neighbouring items get clearly different colours.
    static QColor colorOf(int index) { return QColor::fromHsv((index * 47) % 360, 200, 220); }
    ~PaintingCell() override { paints.erase(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints[this];
        QPainter(this).fillRect(rect(), colorOf(index()));
    }
};

// count is the item count (100 by default); asked counts cellForItem calls, ends counts
// didReachEnd calls and selected keeps only indexes reported by taps.
struct Source : CollectionViewDataSource, CollectionViewDelegate {
    int count = 100;
    int asked = 0;
    int ends = 0;
    std::vector<int> selected;
    int numberOfItems(CollectionView&) override { return count; }
    // Every test therefore registers its cell class under "cell".
    CollectionViewCell* cellForItem(CollectionView& view, int index) override {
        ++asked;
        return view.dequeueReusableCell("cell", index);
    }
    void didReachEnd(CollectionView&) override { ++ends; }
    void didSelectItem(CollectionView&, int index) override { selected.push_back(index); }
};

// Builds a FlowLayout from a direction, a fixed item size, the spacing between lines and the
// spacing within a line.
std::shared_ptr<FlowLayout> flow(ScrollDirection d, QSizeF item, double line, double inter) {
    auto f = std::make_shared<FlowLayout>();
    f->setScrollDirection(d);
    f->setItemSize(item);
    f->setMinimumLineSpacing(line);
    f->setMinimumInteritemSpacing(inter);
    return f;
}

}  // namespace

// Width 393 fits three 100-wide items with 10 between them; rows start at 0, 60, 120, 180 and 240
// inside 300, so the first screen asks for 15 cells.
TEST(CollectionView, AsksOnlyForVisibleCellsReusesThemAndReportsTheEndOncePerReach) {
    test::TestEnvironment env;
    AnimatedValue::setFramesEnabled(false);
    CountingCell::made = 0;
    Source source;
    // Three 100×50 items a row, rows 60 apart: a 300-high view shows rows 0..4.
    CollectionView view(flow(ScrollDirection::vertical, {100, 50}, 10, 10));
    view.resize(393, 300);
    view.registerCell<CountingCell>("cell");
    view.setDelegate(&source);
    view.setDataSource(&source);
    EXPECT_EQ(source.asked, 15);
    EXPECT_EQ(view.visibleCells().size(), 15u);
    EXPECT_EQ(view.indexesForVisibleItems().back(), 14);

    // Ten steps of 60 bring the offset to 600, row 10, whose first item is 30; each step reveals
    // exactly one row of three, giving 30 more requests and no new cells.
    for (int step = 1; step <= 10; ++step) view.setContentOffset({0, 60.0 * step}, false);
    EXPECT_EQ(view.indexesForVisibleItems().front(), 30);
    EXPECT_EQ(source.asked, 15 + 30) << "one new row per step";
    EXPECT_EQ(CountingCell::made, 15) << "rows leaving are handed out again";
    EXPECT_EQ(source.ends, 0);

    view.setContentOffset({0, 1e6}, true);
    env.advance(CollectionView::scrollAnimationSeconds);
    EXPECT_EQ(view.contentOffset().y(), view.contentSize().height() - 300) << "clamped to the end";
    EXPECT_EQ(source.ends, 1);
    // Moving back only 20 keeps the last row in view, so no new reach is reported; a reach counts
    // again only after the end has left the view.
    view.setContentOffset({0, view.contentOffset().y() - 20}, false);  // the last row stays in view
    EXPECT_EQ(source.ends, 1);
    view.setContentOffset({0, 0}, false);
    view.setContentOffset({0, 1e6}, false);
    EXPECT_EQ(source.ends, 2) << "a new reach after leaving the end";

    // More items (load more) while the old end is in view: the new end is not yet reached.
    source.count = 130;
    view.reloadData();
    EXPECT_EQ(source.ends, 2);
    view.setContentOffset({0, 1e6}, false);
    EXPECT_EQ(source.ends, 3);
    EXPECT_LE(CountingCell::made, 18);
}

// 160000 items at two a row make 80000 rows: 80000 × 110 − 10 = 8,799,990 pixels. Width 320 fits
// two 150-wide items with 10 between them.
TEST(CollectionView, AGridAsTallAsItsContentInAScrollingPageHasCellsOnlyWhereThePageShowsIt) {
    test::TestEnvironment env;
    AnimatedValue::setFramesEnabled(false);
    CountingCell::made = 0;
    Source source;
    source.count = 160000;
    // Two 150×100 items a row, rows 110 apart; the grid does not scroll, the page around it does.
    // It is 8.8 million pixels tall, more than half of the tallest widget, as 80,000 results are.
    QScrollArea page;
    page.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page.setFrameShape(QFrame::NoFrame);
    page.resize(320, 600);
    auto* content = new QWidget;
    auto* grid = new CollectionView(flow(ScrollDirection::vertical, {150, 100}, 10, 10), content);
    grid->registerCell<CountingCell>("cell");
    grid->setScrollEnabled(false);
    grid->setDelegate(&source);
    grid->setDataSource(&source);
    grid->resize(320, 600);  // the width decides the rows: measured before, the grid would end in empty space
    const double tall = grid->contentSize().height();
    ASSERT_EQ(tall, 80000 * 110 - 10);
    // The grid sits below a 200-high header, and the content holds both.
    grid->setGeometry(0, 200, 320, static_cast<int>(tall));  // below a 200-high header
    content->resize(320, 200 + static_cast<int>(tall));
    page.setWidget(content);
    page.show();

    // The part of the grid inside the page's viewport (and half a viewport around it) has cells.
    const auto expectCellsAroundTheViewport = [&](const std::string& when) {
        const QRect viewport(grid->mapFrom(page.viewport(), QPoint(0, 0)), page.viewport()->size());
        const QRectF wanted = QRectF(viewport.adjusted(0, -300, 0, 300)).intersected(QRectF(grid->rect()));
        std::vector<int> expected;
        for (int i = 0; i < source.count; ++i)
            if (grid->frameForItem(i).intersects(wanted)) expected.push_back(i);
        EXPECT_EQ(grid->indexesForVisibleItems(), expected) << when;
        for (CollectionViewCell* cell : grid->visibleCells())
            EXPECT_EQ(cell->geometry(), grid->frameForItem(cell->index()).toAlignedRect()) << when;
    };
    expectCellsAroundTheViewport("at the top");
    // At the top the page shows grid y 0..400; adding 300 gives 0..700, met by rows at 0, 110, …
    // 660: seven rows, 14 cells.
    EXPECT_EQ(source.asked, 14) << "the 400 of the grid on show and 300 below it: 7 rows";
    EXPECT_EQ(source.ends, 0);

    // The wheel over the grid moves the page; the cells follow it, reused.
    for (int turn = 1; turn <= 30; ++turn) {
        // Each turn sends seven wheel notches at the page's centre; the cells are checked after
        // every fifth turn.
        test::wheelAt(&page, QPoint(160, 300), QPoint(0, -120 * 7));
        if (turn % 5 == 0) expectCellsAroundTheViewport("after " + std::to_string(turn) + " turns");
    }
    // Across the whole scroll at most 26 cells are ever built, so leaving rows are reused.
    EXPECT_LE(CountingCell::made, 26);
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    expectCellsAroundTheViewport("at the end");
    EXPECT_EQ(source.ends, 1) << "the end is reached when the page shows it";
    EXPECT_LE(CountingCell::made, 26);

    // Scrolled out of the page entirely, the grid keeps no cells in use.
    grid->move(0, 200 + static_cast<int>(tall) + 1000);
    EXPECT_TRUE(grid->visibleCells().empty());
}

// Each case builds its own window, so nothing is shared between the two runs.
TEST(CollectionView, CellsItLaysOutWhileARenderHandsItsKeptBackMovesAndResizesPaintAsTheOthers) {
    // Qt keeps back the moves and resizes of a widget that is not on show and hands them over, with
    // the widget's updates off, when something renders it (a shot, a graphics effect): the view lays
    // out cells then, and every cell it shows paints.
    struct Case {
        const char* name;
        bool windowShown;  // else never shown; shown, the view's page is covered (hidden) meanwhile
    };
    for (const Case& c : {Case{"a window not yet shown", false}, Case{"a covered page of a shown window", true}}) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        AnimatedValue::setFramesEnabled(false);
        Source source;
        QWidget window;
        window.resize(393, 400);
        auto* page = new QWidget(&window);
        page->setGeometry(window.rect());
        // Three 100×50 items a row, rows 60 apart; one row on show to begin with.
        auto* view = new CollectionView(flow(ScrollDirection::vertical, {100, 50}, 10, 10), page);
        view->registerCell<PaintingCell>("cell");
        view->setGeometry(0, 0, 393, 50);
        view->setDataSource(&source);
        if (c.windowShown) {
            window.show();
            QCoreApplication::processEvents();
            page->hide();
        }
        // Rows at 0, 60, 120, 180 and 240 fit in 290, so 15 cells, all laid out while the page is
        // hidden or the window never shown.
        view->setGeometry(0, 20, 393, 290);  // five rows: moved and resized out of sight
        test::renderShot(&window, Qt::white);

        // The first render handed over the held-back geometry; the page is shown again and the
        // paint counts cleared, so only the second render is counted.
        env.advance(0);
        page->show();
        PaintingCell::paints.clear();
        const QImage shot = test::renderShot(&window, Qt::white);
        const std::vector<CollectionViewCell*> cells = view->visibleCells();
        EXPECT_EQ(cells.size(), 15u);
        for (CollectionViewCell* cell : cells) {
            const auto* painting = dynamic_cast<PaintingCell*>(cell);
            ASSERT_NE(painting, nullptr);
            // Exactly one paint each: a cell laid out during the first render must neither miss
            // this render nor paint twice.
            EXPECT_EQ(PaintingCell::paints[painting], 1) << "item " << cell->index();
            const QPoint centre = cell->mapTo(&window, cell->rect().center()) * 2;  // the shot's pixels are half points
            EXPECT_EQ(shot.pixelColor(centre).name().toStdString(), PaintingCell::colorOf(cell->index()).name().toStdString())
                << "item " << cell->index();
        }
    }
}

// Item sizes vary by index, for example item 1 in the mixed layout is 30 + 37 = 67 wide and 20 +
// 53 = 73 high, so lines have ragged lengths and heights.
TEST(FlowLayout, FindsTheItemsInARectAsAFullSearchWould) {
    // Mixed sizes, both directions and a left-packing layout; rects across the whole content.
    struct Case {
        const char* name;
        std::shared_ptr<FlowLayout> layout;
    };
    auto mixed = flow(ScrollDirection::vertical, {60, 40}, 7, 5);
    mixed->setItemSizeProvider([](int i, QSizeF) { return QSizeF(30 + (i * 37) % 90, 20 + (i * 53) % 70); });
    auto sideways = flow(ScrollDirection::horizontal, {60, 40}, 7, 5);
    sideways->setItemSizeProvider([](int i, QSizeF) { return QSizeF(20 + (i * 29) % 70, 30 + (i * 41) % 60); });
    auto packed = std::make_shared<AlignLeftCollectionLayout>();
    packed->setItemSizeProvider([](int i, QSizeF) { return QSizeF(25 + (i * 31) % 120, 40); });
    for (const Case& c : {Case{"mixed", mixed}, Case{"sideways", sideways}, Case{"packed", packed}}) {
        // 400 items in 300 × 300 bounds with 4 of content inset left and right.
        c.layout->prepare({400, QSizeF(300, 300), QMarginsF(4, 0, 4, 0)});
        const QSizeF size = c.layout->contentSize();
        // Rects start 50 before the content and step 23 past its end, each 0.5, 17 or 300 long on
        // the scrolling axis and 400 across it, covering the whole cross axis.
        for (double at = -50; at < std::max(size.width(), size.height()) + 50; at += 23) {
            for (double length : {0.5, 17.0, 300.0}) {
                const QRectF rect = c.layout->scrollsHorizontally() ? QRectF(at, -10, length, 400) : QRectF(-10, at, 400, length);
                std::vector<int> expected;
                for (int i = 0; i < 400; ++i)
                    if (c.layout->frameForItem(i).intersects(rect)) expected.push_back(i);
                ASSERT_EQ(c.layout->itemsInRect(rect), expected) << c.name << " at " << at << " length " << length;
            }
        }
    }
}

// The same settings go to both layouts; only how the item size is given differs.
TEST(FlowLayout, AGridOfEqualItemsIsPlacedAsTheFlowOfItemsOfTheirOwnSizesPlacesIt) {
    // A grid works its frames out when asked; the same items given one by one are placed line by line.
    struct Case {
        const char* name;
        ScrollDirection direction;
        QSizeF item;
        double line, inter;
        int count;
        QSizeF bounds;
        QMarginsF contentInset, sectionInset;
        QSizeF footer;
    };
    const Case cases[] = {
        {"the result grid, last line short", ScrollDirection::vertical, {175.5, 293}, 10, 10, 1001, {393, 800}, {16, 0, 16, 0}, {}, {0, 60}},
        {"three a line with spread gaps", ScrollDirection::vertical, {90, 40}, 7, 5, 301, {300, 300}, {4, 0, 4, 0}, {3, 2, 5, 1}, {}},
        {"wider than the room: one centred a line", ScrollDirection::vertical, {320, 40}, 7, 5, 40, {300, 300}, {}, {}, {}},
        {"sideways columns", ScrollDirection::horizontal, {60, 40}, 7, 5, 299, {300, 130}, {0, 3, 0, 3}, {2, 1, 2, 1}, {30, 0}},
        {"no items", ScrollDirection::vertical, {60, 40}, 7, 5, 0, {300, 300}, {}, {0, 5, 0, 5}, {0, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowLayout grid, general;
        for (FlowLayout* l : {&grid, &general}) {
            l->setScrollDirection(c.direction);
            l->setMinimumLineSpacing(c.line);
            l->setMinimumInteritemSpacing(c.inter);
            l->setSectionInset(c.sectionInset);
            l->setFooterReferenceSize(c.footer);
        }
        grid.setItemSize(c.item);
        general.setItemSizeProvider([item = c.item](int, QSizeF) { return item; });
        for (FlowLayout* l : {&grid, &general}) l->prepare({c.count, c.bounds, c.contentInset});
        EXPECT_EQ(grid.contentSize(), general.contentSize());
        EXPECT_EQ(grid.footerFrame(), general.footerFrame());
        // Indexes -1 and count are compared too, so out-of-range lookups must agree as well.
        for (int i = -1; i <= c.count; ++i) ASSERT_EQ(grid.frameForItem(i), general.frameForItem(i)) << i;
        const QSizeF size = general.contentSize();
        // A coarser step of 97 than in the previous test, over the same rect lengths.
        for (double at = -50; at < std::max(size.width(), size.height()) + 50; at += 97) {
            for (double length : {0.5, 17.0, 300.0}) {
                const QRectF rect = c.direction == ScrollDirection::horizontal ? QRectF(at, -10, length, 400)
                                                                              : QRectF(-10, at, 400, length);
                ASSERT_EQ(grid.itemsInRect(rect), general.itemsInRect(rect)) << "at " << at << " length " << length;
            }
        }
    }
}

// Items are 80 wide with 10 between them after a left content inset of 16, so item 0 starts at x
// 16.
TEST(CollectionView, SelectingAnItemCentresItKeepsOneSelectionAndTapsReport) {
    test::TestEnvironment env;
    AnimatedValue::setFramesEnabled(false);
    Source source;
    CollectionView view(flow(ScrollDirection::horizontal, {80, 80}, 10, 0));
    view.resize(393, 80);
    view.setContentInset({16, 0, 16, 0});
    view.registerCell<CollectionViewCell>("cell");
    view.setDelegate(&source);
    view.setDataSource(&source);
    EXPECT_EQ(view.cellForItem(0)->x(), 16) << "content inset before the first item";

    view.selectItem(7, true, ScrollPosition::centeredHorizontally);
    env.advance(CollectionView::scrollAnimationSeconds);
    auto* seven = view.cellForItem(7);
    ASSERT_NE(seven, nullptr);
    // Centring item 7 puts its middle within a point of 196.5, half of 393.
    EXPECT_NEAR(seven->geometry().center().x(), 393 / 2.0, 1);
    EXPECT_TRUE(seven->isSelected());
    EXPECT_TRUE(source.selected.empty()) << "selecting in code does not report";

    // Selecting item 8 in code clears item 7, so only one item is selected at a time.
    view.selectItem(8, false, ScrollPosition::none);
    EXPECT_FALSE(seven->isSelected());
    EXPECT_TRUE(view.cellForItem(8)->isSelected());

    auto* six = view.cellForItem(6);
    // A real click reports item 6 to the delegate and moves the single selection off item 8.
    QTest::mouseClick(six, Qt::LeftButton, {}, six->rect().center());
    EXPECT_EQ(source.selected, std::vector<int>{6});
    EXPECT_EQ(view.selectedIndex(), 6);
    EXPECT_FALSE(view.cellForItem(8)->isSelected());

    // Paging: a drag past a fifth of the width comes to rest one page on.
    view.setContentInset({});
    view.setContentOffset({0, 0}, false);
    view.setPagingEnabled(true);
    // A 100-pixel drag is more than a fifth of 393 (78.6), so the view settles one full page, 393,
    // on.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(300, 40));
    QTest::mouseMove(&view, QPoint(200, 40));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(200, 40));
    env.advance(1);
    EXPECT_EQ(view.contentOffset().x(), 393);
    EXPECT_EQ(source.selected.size(), 1u) << "a drag is not a tap";
}

TEST(FlowLayout, PlacesLinesAndFootersAndAcceptsAnotherLayout) {
    struct Case {
        const char* name;
        ScrollDirection direction;
        std::vector<QSizeF> sizes;
        QSizeF bounds;
        QMarginsF sectionInset;
        std::vector<QRectF> frames;
    };
    // First case: room between the insets is 10..290, so the second item ends at 290 (x 190); the
    // lone third item is centred at 100, and its line starts at 65 = 5 + 50 + 10. Second case: the
    // 30-high item sits 10 down in a 50-high line. Third case: a 100-high column spreads two
    // 40-high items to 0 and 60, and the third starts a column at 70, centred at y 30.
    const Case cases[] = {
        {"a full line spreads to both ends, a lone item is centred",
         ScrollDirection::vertical, {{100, 50}, {100, 50}, {100, 30}}, {300, 500}, {10, 5, 10, 5},
         {{10, 5, 100, 50}, {190, 5, 100, 50}, {100, 65, 100, 30}}},
        {"items are centred in a taller line",
         ScrollDirection::vertical, {{100, 50}, {100, 30}}, {220, 500}, {},
         {{0, 0, 100, 50}, {120, 10, 100, 30}}},
        {"horizontal flow fills columns top to bottom",
         ScrollDirection::horizontal, {{60, 40}, {60, 40}, {60, 40}}, {500, 100}, {},
         {{0, 0, 60, 40}, {0, 60, 60, 40}, {70, 30, 60, 40}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowLayout layout;
        layout.setScrollDirection(c.direction);
        layout.setSectionInset(c.sectionInset);
        auto sizes = c.sizes;
        layout.setItemSizeProvider([sizes](int i, QSizeF) { return sizes[i]; });
        layout.prepare({static_cast<int>(sizes.size()), c.bounds, {}});
        for (std::size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(layout.frameForItem(static_cast<int>(i)), c.frames[i]) << i;
    }

    // The footer follows the last line and counts in the content size.
    FlowLayout grid;
    grid.setItemSize({100, 50});
    grid.setFooterReferenceSize({0, 40});
    // Four 100 × 50 items in 220 make two rows at 0 and 60 ending at 110, where the 40-high footer
    // begins; the content ends at 150.
    grid.prepare({4, {220, 500}, {}});
    EXPECT_EQ(grid.footerFrame(), QRectF(0, 110, 220, 40));
    EXPECT_EQ(grid.contentSize(), QSizeF(220, 150));

    // A layout that moves frames after the flow (left packing) drives the cells.
    struct LeftPacked : FlowLayout {
        void prepare(const Context& c) override {
            FlowLayout::prepare(c);
            double x = 0;
            for (auto& f : frames()) {
                f.moveLeft(x);
                x = f.right() + 5;
            }
        }
    };
    test::TestEnvironment env;
    Source source;
    source.count = 2;
    auto packed = std::make_shared<LeftPacked>();
    packed->setItemSize({100, 50});
    CollectionView view(packed);
    view.resize(300, 100);
    view.registerCell<CollectionViewCell>("cell");
    view.setDataSource(&source);
    EXPECT_EQ(view.cellForItem(1)->geometry(), QRect(105, 0, 100, 50));

    // A ListView stacks full-width rows of the set height, so row 1 starts at 44.
    ListView list;
    list.resize(393, 200);
    list.setRowHeight(44);
    list.registerCell<CollectionViewCell>("cell");
    list.setDataSource(&source);
    EXPECT_EQ(list.cellForItem(1)->geometry(), QRect(0, 44, 393, 44));
}

TEST(AlignLeftCollectionLayout, PacksRowsFromTheLeftInsideACollectionView) {
    vireloom::AlignLeftCollectionLayout layout;
    layout.setSectionInset(QMarginsF(16, 0, 16, 0));
    const std::vector<double> widths = {50, 70, 40, 300};
    layout.setItemSizeProvider([&](int i, QSizeF) { return QSizeF(widths[i], 30); });
    layout.prepare({4, QSizeF(393, 600), QMarginsF()});
    // With the 16 inset and 10 between items: 16, then 16 + 50 + 10 = 76, then 76 + 70 + 10 = 156.
    EXPECT_EQ(layout.frameForItem(0).x(), 16);
    EXPECT_EQ(layout.frameForItem(1).x(), 76);
    EXPECT_EQ(layout.frameForItem(2).x(), 156);
    // The 300-wide item would run from 206 to 506, past the 377 right edge, so it starts a new row
    // at the inset.
    EXPECT_EQ(layout.frameForItem(3).x(), 16);  // does not fit: a new row
    EXPECT_GT(layout.frameForItem(3).y(), layout.frameForItem(0).y());
}
