/*
 * Checks that desktop input (the mouse wheel, mouse drags, clicks and keys) scrolls, turns pages
 * and taps across the app's views the way the tests expect. Tags builds the search screen's
 * category block and records every search a tap starts. The Surface factories each put one
 * scrollable kind alone in a window and report its offset along its axis in pixels. Each test
 * sends synthetic input through the test support helpers. It then advances the environment's clock
 * so glides and page turns settle, and checks offsets, page dots and the callbacks that fired.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "Components/Others/RoundedView.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/DesktopScrollInput.h"
#include "Framework/FlowLayout.h"
#include "Framework/PageControl.h"
#include "Framework/ScrollingRoot.h"
#include "Framework/Window.h"
#include "Io/Bundle.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Support/Core/BundledRemoteConfig.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/ScreenTest.h"
#include "Views/Guide/GuideCollectionView.h"
#include "Views/Search/CategoryView.h"
#include "Views/Search/SearchResultView.h"

using namespace vireloom;

namespace {

// The search screen's tag block at the phone's width, with the bundled categories.
struct Tags {
    // A reference to the test's environment, so the fixture must outlive this struct.
    test::TestEnvironment& env;
    QWidget screen;
    CategoryView* tags = nullptr;
    // Each title handed to actionStartSearch, in order, so a test can tell how many taps landed
    // and on which tag.
    std::vector<QString> searches;

    // Frames are turned off before the stores start and the view is built. The bundled remote
    // config supplies the categories, the block takes its own preferred height, and the search
    // callback is set before the first show; advance(0) then runs whatever is pending once.
    explicit Tags(test::TestEnvironment& world) : env(world) {
        AnimatedValue::setFramesEnabled(false);
        EXPECT_TRUE(test::startStoresWithRemoteConfig(env, test::bundledRemoteConfig()));
        screen.resize(393, 260);
        tags = new CategoryView(&screen);
        tags->setGeometry(0, 0, 393, tags->preferredHeight());
        tags->actionStartSearch = [this](const QString& title, CategoryIndexPath) { searches.push_back(title); };
        screen.show();
        env.advance(0);
    }
    int count() const { return tags->cateCollectionView()->numberOfItems(); }
    // Maps a flat index to its section and item through indexPath and reads that category's title;
    // the path is dereferenced unchecked, so i must be a valid index.
    QString title(int i) const {
        const auto path = tags->indexPath(i);
        return QString::fromStdString(tags->listSectionCategories()[path->section][path->item].title);
    }
    // Yields an empty rect when the collection view has no cell loaded for i; otherwise the cell's
    // frame in screen coordinates.
    QRect tagRect(int i) const {
        auto* cell = tags->cateCollectionView()->cellForItem(i);
        return cell ? QRect(cell->mapTo(&screen, QPoint()), cell->size()) : QRect();
    }
    // A tag counts as shown only when its whole rect lies inside the 393-wide window; an empty
    // rect from an unloaded cell is never contained, so it counts as hidden.
    bool fullyShown(int i) const { return QRect(0, 0, 393, screen.height()).contains(tagRect(i)); }
    // The sideways scroll position of the rows, in pixels.
    int scrolled() const { return tags->cateScrollView()->horizontalScrollBar()->value(); }
};

// A hundred items of the layout's size.
struct Items : CollectionViewDataSource {
    // A fixed hundred items; sizes come from the layout, not from here.
    int numberOfItems(CollectionView&) override { return 100; }
    // Needs the "item" kind registered on the view first, as collection does before setting the
    // data source.
    CollectionViewCell* cellForItem(CollectionView& view, int index) override {
        return view.dequeueReusableCell("item", index);
    }
};

// One kind of view the wheel moves, alone in a window: where the wheel turns over it and how far along
// its axis it has moved.
struct Surface {
    // Views built by the factories are children of this window, so they go when the Surface does.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Roughly the middle of the 393 by 400 window every kind is given.
    QPoint at{196, 200};
    double start = 800;  // an offset with room either way
    // Reads the current offset in pixels along the axis the wheel moves.
    std::function<double()> offset;
    std::function<void(double)> moveTo;
};

// A screen page whose content is 2000 high, scrolled by a ScrollingRoot installed on the window.
Surface page() {
    Surface s;
    ScrollingRoot* root = ScrollingRoot::install(s.window.get(), [] { return 2000.0; });
    s.offset = [root] { return root->offset(); };
    s.moveTo = [root](double y) { root->setOffset(y); };
    return s;
}

// Paging gives a sideways strip of 393-wide pages; otherwise, 40-high rows that scroll down. With
// no line spacing, page n starts at n × 393, so the start of 2 × 393 = 786 is the third page's
// left edge.
Surface collection(bool paging, Items& items) {
    Surface s;
    auto layout = std::make_shared<FlowLayout>();
    layout->setScrollDirection(paging ? ScrollDirection::horizontal : ScrollDirection::vertical);
    layout->setItemSize(paging ? QSizeF(393, 400) : QSizeF(393, 40));
    layout->setMinimumLineSpacing(0);
    auto* view = new CollectionView(layout, s.window.get());
    view->registerCell<CollectionViewCell>("item");
    view->setPagingEnabled(paging);
    view->setGeometry(0, 0, 393, 400);
    view->setDataSource(&items);
    if (paging) s.start = 2 * 393;
    s.offset = [view, paging] { return paging ? view->contentOffset().x() : view->contentOffset().y(); };
    s.moveTo = [view, paging](double o) { view->setContentOffset(paging ? QPointF(o, 0) : QPointF(0, o), false); };
    return s;
}

// A standard scroll area over content 2000 high, whose offset is the vertical bar's value in
// pixels.
Surface scrollArea() {
    Surface s;
    auto* area = new QScrollArea(s.window.get());
    auto* content = new QWidget;
    content->resize(377, 2000);
    area->setWidget(content);
    area->setGeometry(0, 0, 393, 400);
    s.offset = [area] { return area->verticalScrollBar()->value(); };
    s.moveTo = [area](double y) { area->verticalScrollBar()->setValue(static_cast<int>(y)); };
    return s;
}

// A plain text box whose bar counts lines, its lines as near `lineSpacing` pixels apart as a font makes them.
Surface plainText(int lineSpacing) {
    Surface s;
    auto* text = new QPlainTextEdit(s.window.get());
    const auto sized = [text](int px) {
        QFont font = text->font();
        font.setPixelSize(px);
        return font;
    };
    // How far a pixel size's line spacing is from the one wanted.
    const auto gap = [&](int px) { return std::abs(QFontMetrics(sized(px)).lineSpacing() - lineSpacing); };
    // Tries every size from 7 to 40 against a first guess of 6 and keeps the closest; a tie keeps
    // the smaller size.
    int best = 6;
    for (int px = 7; px <= 40; ++px)
        if (gap(px) < gap(best)) best = px;
    text->setFont(sized(best));
    // Fails the test when no size gives exactly the wanted spacing, since the offsets below assume
    // it.
    EXPECT_EQ(text->fontMetrics().lineSpacing(), lineSpacing) << "no font has such lines";
    QStringList lines;
    for (int i = 0; i < 300; ++i) lines << QString("line %1").arg(i);
    text->setPlainText(lines.join('\n'));
    text->setGeometry(0, 0, 393, 400);
    const auto spacing = [text] { return static_cast<double>(text->fontMetrics().lineSpacing()); };
    // The bar counts lines, so its value is scaled to pixels: at 14-px lines, a value of 57 reads
    // as 798.
    s.offset = [text, spacing] { return text->verticalScrollBar()->value() * spacing(); };
    s.moveTo = [text, spacing](double y) {
        text->verticalScrollBar()->setValue(static_cast<int>(std::lround(y / spacing())));
    };
    return s;
}

}  // namespace

// A fresh world per test (the screen tests' fixture).
class DesktopInput : public test::ScreenTest {};

// For each tag in turn, up to 40 notches are sent over the tag's row until it is fully shown, and
// each notch must move the rows. A tag still right of the left edge gets a downward notch (−120),
// which scrolls right. Clicking it must then start a search for its own title.
TEST_F(DesktopInput, EveryCategoryTagCanBeReachedAndTappedWithTheWheel) {
    Tags f(env);
    ASSERT_GT(f.count(), 0);
    ASSERT_GT(f.tags->contentWidth(), 393) << "the rows are wider than the window";
    test::saveGalleryShot(&f.screen, "DesktopInput-tags-start", colorCream());
    for (int i = 0; i < f.count(); ++i) {
        for (int notch = 0; notch < 40 && !f.fullyShown(i); ++notch) {
            const int before = f.scrolled();
            // The vertical wheel moves the sideways rows; down (negative) goes right.
            const QPoint over(196, f.tagRect(i).center().y());
            test::wheelAt(&f.screen, over, QPoint(0, f.tagRect(i).x() > 0 ? -120 : 120));
            ASSERT_NE(f.scrolled(), before) << "the wheel moved nothing for " << f.title(i).toStdString();
        }
        ASSERT_TRUE(f.fullyShown(i)) << f.title(i).toStdString();
        test::clickAt(&f.screen, f.tagRect(i).center());
        ASSERT_FALSE(f.searches.empty());
        EXPECT_EQ(f.searches.back(), f.title(i));
    }
    // Equal counts prove the many notches started no search at all.
    EXPECT_EQ(static_cast<int>(f.searches.size()), f.count()) << "one search per tap, none from the wheel";
    test::saveGalleryShot(&f.screen, "DesktopInput-tags-end", colorCream());

}

// Each tag is brought into view by sideways drags of 210 px that start and end on tags, up to 20
// per tag. A tag right of the left edge is dragged leftward to bring it in.
TEST_F(DesktopInput, EveryCategoryTagCanBeReachedWithADragThatNeverTaps) {
    Tags f(env);
    ASSERT_GT(f.count(), 0);
    for (int i = 0; i < f.count(); ++i) {
        for (int drag = 0; drag < 20 && !f.fullyShown(i); ++drag) {
            const int before = f.scrolled();
            const int y = f.tagRect(i).center().y();
            // The press lands on a tag; the release too, on another one.
            const bool right = f.tagRect(i).x() > 0;
            // Slowly, so it does not glide on.
            test::dragAt(&f.screen, QPoint(right ? 300 : 90, y), QPoint(right ? 90 : 300, y), 8, 120);
            f.env.advance(1);
            ASSERT_NE(f.scrolled(), before) << "the drag moved nothing for " << f.title(i).toStdString();
        }
        // Still exactly i searches, one per earlier tap, so none of this tag's drags counted as a
        // tap.
        EXPECT_EQ(f.searches.size(), static_cast<size_t>(i)) << "a drag is not a tap";
        ASSERT_TRUE(f.fullyShown(i)) << f.title(i).toStdString();
        test::clickAt(&f.screen, f.tagRect(i).center());
        ASSERT_EQ(f.searches.size(), static_cast<size_t>(i + 1));
        EXPECT_EQ(f.searches.back(), f.title(i));
    }

    // A hand that wobbles less than the drag distance still taps, and scrolls nothing.
    f.searches.clear();
    const int before = f.scrolled();
    const int last = f.count() - 1;
    const QPoint on = f.tagRect(last).center();
    // A move one pixel short of the platform's drag distance still counts as a tap.
    test::dragAt(&f.screen, on, on + QPoint(QApplication::startDragDistance() - 1, 0), 2);
    EXPECT_EQ(f.scrolled(), before);
    ASSERT_EQ(f.searches.size(), 1u);
    EXPECT_EQ(f.searches.back(), f.title(last));
}

// The same 60-px drag is sent twice with different last arguments to dragAt. The 120 run must stop
// exactly where the hand stopped. The 10 run must keep going once the glide time has passed. A
// press a quarter of the way into a glide must freeze the rows at the offset they reached.
TEST_F(DesktopInput, AFlickGlidesOnAndAPressStopsTheGlide) {
    Tags f(env);
    const int y = f.tagRect(0).center().y();
    test::dragAt(&f.screen, QPoint(300, y), QPoint(240, y), 4, 120);
    f.env.advance(1);
    const int slow = f.scrolled();
    EXPECT_EQ(slow, 60) << "a slow drag moves as far as the hand";
    // Back to the left edge, so the flick's travel is measured from zero again.
    f.tags->cateScrollView()->horizontalScrollBar()->setValue(0);

    test::dragAt(&f.screen, QPoint(300, y), QPoint(240, y), 4, 10);
    EXPECT_EQ(f.scrolled(), 60);
    f.env.advance(DesktopScrollInput::glideSeconds + 0.1);
    EXPECT_GT(f.scrolled(), 60) << "a flick glides on";
    // Neither drag started on a tag's tap, so no search fired.
    EXPECT_TRUE(f.searches.empty());

    // A press during a glide holds the rows where they are.
    f.tags->cateScrollView()->horizontalScrollBar()->setValue(0);
    test::dragAt(&f.screen, QPoint(300, y), QPoint(240, y), 4, 10);
    f.env.advance(DesktopScrollInput::glideSeconds / 4);
    QTest::mousePress(test::widgetAt(&f.screen, QPoint(200, y)), Qt::LeftButton);
    const int held = f.scrolled();
    f.env.advance(1);
    EXPECT_EQ(f.scrolled(), held);
    QTest::mouseRelease(test::widgetAt(&f.screen, QPoint(200, y)), Qt::LeftButton);
}

// A load-more request blocks any further request, whether it comes from a click, Space or Enter.
// Keys go to the focused widget and to the button itself. The request ends when a longer result
// page arrives.
TEST_F(DesktopInput, LoadMoreIsOffForMouseAndKeysWhileItsRequestRuns) {
    AnimatedValue::setFramesEnabled(false);
    ASSERT_TRUE(test::startStoresWithRemoteConfig(env));
    Window window;  // the app's window sets the keyboard rules for buttons
    auto* block = new SearchResultView(&window);
    block->setGeometry(0, 0, 393, 800);
    window.makeKeyAndVisible();
    QApplication::setActiveWindow(&window);
    // Two results, published so the block shows its list and the load-more button.
    const std::vector<BookSearchModel> page{{"A", "", "x", {}}, {"B", "", "y", {}}};
    ModelManagerImpl::shared().searchResultPublisher.accept(page);
    env.advance(0);
    int requests = 0;
    block->actionLoadMore = [&] { ++requests; };
    // The shared loadMoreCount is saved here and put back at the end, so later tests see its old
    // value.
    const auto previousCount = loadMoreCount.load();
    loadMoreCount = 4;

    QPushButton* loadMore = block->loadMoreButton();
    ASSERT_TRUE(loadMore->isVisible());
    test::clickAt(&window, loadMore->mapTo(&window, loadMore->rect().center()));
    ASSERT_EQ(requests, 1);
    EXPECT_TRUE(block->loadingButtonView()->isVisible());
    EXPECT_FALSE(loadMore->hasFocus()) << "a click leaves no keyboard focus on a button";
    EXPECT_EQ(loadMore->focusPolicy(), Qt::NoFocus);

    // Past the tap throttle: Space and Enter, to whatever has the focus and to the button itself.
    env.advance(1);
    // Falls back to the window when nothing has focus, so the key clicks always have a target.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&window);
    for (QWidget* target : {focus, static_cast<QWidget*>(loadMore)}) {
        QTest::keyClick(target, Qt::Key_Space);
        QTest::keyClick(target, Qt::Key_Return);
    }
    test::clickAt(&window, loadMore->mapTo(&window, loadMore->rect().center()));
    env.advance(1);
    EXPECT_EQ(requests, 1) << "nothing is sent while the page loads";

    // The next page ends the request; the button works again.
    auto longer = page;
    longer.push_back({"C", "", "z", {}});
    ModelManagerImpl::shared().searchResultPublisher.accept(longer);
    env.advance(1);
    EXPECT_TRUE(loadMore->isEnabled());
    test::clickAt(&window, loadMore->mapTo(&window, loadMore->rect().center()));
    EXPECT_EQ(requests, 2);
    loadMoreCount = previousCount;
}

// Each wheel notch turns the guide's pager by one page: down goes to page 1, a second notch down
// stays on page 1, and up goes back to 0. The offset must equal page × 350 and the dot must match.
// A drag back of two thirds of a page, 233 px, leaves the dot on page 1 until the pages settle on
// page 0.
TEST_F(DesktopInput, TheGuidePagesTurnWithTheWheelAndTheirDotFollows) {
    AnimatedValue::setFramesEnabled(false);
    QWidget screen;
    screen.resize(393, 700);
    auto* guide = new GuideCollectionView(&screen);
    // Wide enough for the pager to show one 350-wide picture a page, as designed.
    guide->setGeometry(10, 0, 370, guide->sizeHint().height() > 0 ? guide->sizeHint().height() : 620);
    screen.show();
    env.advance(0);
    CollectionView* pages = guide->imageCollectionView();
    PageControl* dot = guide->pageControlView();
    const QPoint over = pages->mapTo(&screen, pages->rect().center());
    ASSERT_EQ(dot->currentPage(), 0);
    ASSERT_EQ(pages->width(), 350);

    struct Step {
        int angle;
        int page;
    };
    for (const Step& step : {Step{-120, 1}, Step{-120, 1}, Step{120, 0}, Step{-120, 1}}) {
        test::wheelAt(&screen, over, QPoint(0, step.angle));
        env.advance(1);
        EXPECT_EQ(pages->contentOffset().x(), step.page * pages->width());
        EXPECT_EQ(dot->currentPage(), step.page);
    }

    // A drag back two thirds of a page: the dot moves once the pages have come to rest.
    test::dragAt(&screen, over, over + QPoint(pages->width() * 2 / 3, 0), 8, 40);
    EXPECT_EQ(dot->currentPage(), 1);
    env.advance(1);
    EXPECT_EQ(pages->contentOffset().x(), 0);
    EXPECT_EQ(dot->currentPage(), 0);
}

// For each of three starting moves (down, sideways and up), a press on read-only selectable text
// moves first that way in four steps and then 200 px along the line. The drag must select text,
// and the page around it, which could scroll, must stay at 0.
TEST_F(DesktopInput, ADragOnSelectableTextSelectsWhereThePageAroundItScrolls) {
    AnimatedValue::setFramesEnabled(false);
    QWidget root;
    root.resize(393, 400);
    auto* text = new QTextEdit(&root);
    text->setReadOnly(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setPlainText("/home/reader/.local/share/vireloom/settings.sqlite.damaged-1700000000 was set aside.");
    text->setGeometry(16, 40, 361, 120);
    const ScrollingRoot* page = ScrollingRoot::install(&root, [] { return 700.0; });
    root.show();
    env.advance(0);
    // A positive maximum offset shows the page could scroll, so an offset of 0 afterwards means
    // the page was not moved.
    ASSERT_GT(page->maxOffset(), 0);
    for (const QPoint& first : {QPoint(0, 40), QPoint(40, 0), QPoint(0, -30)}) {
        SCOPED_TRACE(first.y() > 0 ? "down first" : first.y() < 0 ? "up first" : "sideways first");
        // Pressed on the text, moved beyond the drag distance one way, then along the line.
        QWidget* target = test::widgetAt(&root, QPoint(30, 60));
        const auto at = [&](QPoint p) { return target->mapFrom(&root, p); };
        const QPoint from(30, 60);
        QTest::mousePress(target, Qt::LeftButton, {}, at(from));
        // Moves in quarters of the first offset: for (0, 40), the moves are 10, 20, 30 and 40 px
        // down.
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(target, at(from + first * step / 4), 16);
        QTest::mouseMove(target, at(from + first + QPoint(200, 0)), 16);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at(from + first + QPoint(200, 0)), 16);
        EXPECT_FALSE(text->textCursor().selectedText().isEmpty()) << "nothing was selected";
        EXPECT_EQ(page->offset(), 0) << "the page took the drag";
        // Moving the cursor to the start drops the selection, so the next direction starts with
        // nothing selected.
        text->moveCursor(QTextCursor::Start);
    }
}

// A notch that arrives in parts, as a high-resolution wheel or a touchpad sends it, moves every kind of
// view as far down as up and as far as the whole notch does, whatever the parts and however the view
// rounds its moves (by the pixel, by the line, by the page).
TEST_F(DesktopInput, ANotchInPartsMovesAsFarAsAWholeNotchEitherWay) {
    AnimatedValue::setFramesEnabled(false);
    DesktopScrollInput::install();
    Items items;
    struct Kind {
        const char* name;
        std::function<Surface()> make;
    };
    // The collection kinds capture items by reference; items lives for the whole test, longer than
    // any view built here.
    const Kind kinds[] = {
        {"a screen's page", page},
        {"a collection view", [&] { return collection(false, items); }},
        {"a scroll area", scrollArea},
        {"a plain text box of 14-px lines", [] { return plainText(14); }},
        {"a plain text box of 21-px lines", [] { return plainText(21); }},
        {"a strip of pages", [&] { return collection(true, items); }},
    };
    struct Parts {
        const char* name;
        int count;
        QPoint angle;   // each part's, up
        QPoint pixels;  // each part's, up; none where the platform gives none
    };
    // Each split adds up to one notch of 120: 8 × 15, 24 × 5, 120 × 1 and 20 × 6.
    const Parts splits[] = {
        {"8 parts of 15", 8, {0, 15}, {}},
        {"24 parts of 5", 24, {0, 5}, {}},
        {"120 parts of 1", 120, {0, 1}, {}},
        {"a touchpad's 20 parts of 3 px", 20, {0, 6}, {0, 3}},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Surface s = kind.make();
        s.window->resize(393, 400);
        s.window->show();
        env.advance(1);
        s.moveTo(s.start);
        const double start = s.offset();
        // The 21-px tolerance allows for the plain text boxes, which snap the start to a whole
        // line of up to 21 px.
        ASSERT_NEAR(start, s.start, 21) << "the view does not scroll that far";
        test::wheelAt(s.window.get(), s.at, QPoint(0, -120));
        env.advance(1);  // a page turns in an animation
        // The distance one whole downward notch moves this view; each split below must match it.
        const double whole = s.offset() - start;
        ASSERT_GT(whole, 0) << "a whole notch moved nothing";
        for (const Parts& parts : splits) {
            SCOPED_TRACE(parts.name);
            // Lets any motion left from the previous split finish before the view is reset.
            env.advance(1);
            s.moveTo(start);
            const double from = s.offset();
            for (int i = 0; i < parts.count; ++i) test::wheelAt(s.window.get(), s.at, -parts.angle, -parts.pixels);
            env.advance(0.4);
            const double down = s.offset() - from;
            for (int i = 0; i < parts.count; ++i) test::wheelAt(s.window.get(), s.at, parts.angle, parts.pixels);
            env.advance(0.4);
            // How far the upward parts brought the view back from where the downward parts left
            // it.
            const double up = from + down - s.offset();
            // Two pixels of slack for views that round each part of a notch.
            EXPECT_NEAR(down, whole, 2) << "down";
            EXPECT_NEAR(up, whole, 2) << "up";
        }
        env.advance(1);
    }
}
