#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "Components/Others/RoundedView.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/DesktopScrollInput.h"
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
    test::TestEnvironment& env;
    QWidget screen;
    CategoryView* tags = nullptr;
    std::vector<QString> searches;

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
    QString title(int i) const {
        const auto path = tags->indexPath(i);
        return QString::fromStdString(tags->listSectionCategories()[path->section][path->item].title);
    }
    QRect tagRect(int i) const {
        auto* cell = tags->cateCollectionView()->cellForItem(i);
        return cell ? QRect(cell->mapTo(&screen, QPoint()), cell->size()) : QRect();
    }
    bool fullyShown(int i) const { return QRect(0, 0, 393, screen.height()).contains(tagRect(i)); }
    int scrolled() const { return tags->cateScrollView()->horizontalScrollBar()->value(); }
};

}  // namespace

// A fresh world per test (the screen tests' fixture).
class DesktopInput : public test::ScreenTest {};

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
    EXPECT_EQ(static_cast<int>(f.searches.size()), f.count()) << "one search per tap, none from the wheel";
    test::saveGalleryShot(&f.screen, "DesktopInput-tags-end", colorCream());

}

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
    test::dragAt(&f.screen, on, on + QPoint(QApplication::startDragDistance() - 1, 0), 2);
    EXPECT_EQ(f.scrolled(), before);
    ASSERT_EQ(f.searches.size(), 1u);
    EXPECT_EQ(f.searches.back(), f.title(last));
}

TEST_F(DesktopInput, AFlickGlidesOnAndAPressStopsTheGlide) {
    Tags f(env);
    const int y = f.tagRect(0).center().y();
    test::dragAt(&f.screen, QPoint(300, y), QPoint(240, y), 4, 120);
    f.env.advance(1);
    const int slow = f.scrolled();
    EXPECT_EQ(slow, 60) << "a slow drag moves as far as the hand";
    f.tags->cateScrollView()->horizontalScrollBar()->setValue(0);

    test::dragAt(&f.screen, QPoint(300, y), QPoint(240, y), 4, 10);
    EXPECT_EQ(f.scrolled(), 60);
    f.env.advance(DesktopScrollInput::glideSeconds + 0.1);
    EXPECT_GT(f.scrolled(), 60) << "a flick glides on";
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

TEST_F(DesktopInput, LoadMoreIsOffForMouseAndKeysWhileItsRequestRuns) {
    AnimatedValue::setFramesEnabled(false);
    ASSERT_TRUE(test::startStoresWithRemoteConfig(env));
    Window window;  // the app's window sets the keyboard rules for buttons
    auto* block = new SearchResultView(&window);
    block->setGeometry(0, 0, 393, 800);
    window.makeKeyAndVisible();
    QApplication::setActiveWindow(&window);
    const std::vector<BookSearchModel> page{{"A", "", "x", {}}, {"B", "", "y", {}}};
    ModelManagerImpl::shared().searchResultPublisher.accept(page);
    env.advance(0);
    int requests = 0;
    block->actionLoadMore = [&] { ++requests; };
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
    ASSERT_GT(page->maxOffset(), 0);
    for (const QPoint& first : {QPoint(0, 40), QPoint(40, 0), QPoint(0, -30)}) {
        SCOPED_TRACE(first.y() > 0 ? "down first" : first.y() < 0 ? "up first" : "sideways first");
        // Pressed on the text, moved beyond the drag distance one way, then along the line.
        QWidget* target = test::widgetAt(&root, QPoint(30, 60));
        const auto at = [&](QPoint p) { return target->mapFrom(&root, p); };
        const QPoint from(30, 60);
        QTest::mousePress(target, Qt::LeftButton, {}, at(from));
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(target, at(from + first * step / 4), 16);
        QTest::mouseMove(target, at(from + first + QPoint(200, 0)), 16);
        QTest::mouseRelease(target, Qt::LeftButton, {}, at(from + first + QPoint(200, 0)), 16);
        EXPECT_FALSE(text->textCursor().selectedText().isEmpty()) << "nothing was selected";
        EXPECT_EQ(page->offset(), 0) << "the page took the drag";
        text->moveCursor(QTextCursor::Start);
    }
}
