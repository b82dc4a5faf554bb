/*
 * Checks the full-screen guide, a column of six numbered step cards followed by a paged result
 * card inside one scroll area, plus two of its parts on their own: the paged card's dot and the
 * example book card's text fitting. The first test turns AnimatedValue frames off, so sizes are
 * read straight after layout.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "Bases/BaseViewController.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/PageControl.h"
#include "Framework/Window.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Views/Guide/GuideBookView.h"
#include "Views/Guide/GuideCollectionView.h"
#include "Views/Guide/GuideView.h"
#include "Views/Guide/GuideViewController.h"

using namespace vireloom;

TEST(Guide, ShowsSevenFixedStepsInOneVerticalColumnAndCloses) {
    test::ScreenWidth width(393);
    test::TestEnvironment env;
    AnimatedValue::setFramesEnabled(false);
    Window window;
    auto home = std::make_shared<BaseViewController>();
    window.setRootViewController(home);
    window.makeKeyAndVisible();
    auto guide = std::make_shared<GuideViewController>();
    guide->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    home->present(guide, true);
    env.advance(1);

    EXPECT_EQ(guide->screenHeader()->height(), 56);
    // Expected image height for each step card; each card spans the 393-pixel screen less 32, that
    // is 361 pixels.
    const std::vector<std::pair<GuideView*, int>> steps = {
        {guide->openSearchView(), 110},     {guide->chooseTopicView(), 189}, {guide->selectBookView(), 273},
        {guide->chooseSumOptionView(), 366}, {guide->generateSumView(), 262}, {guide->chooseHowToRead(), 262}};
    for (auto [card, height] : steps) {
        EXPECT_EQ(card->imageView()->height(), height) << card->titleLabel()->text().toStdString();
        EXPECT_TRUE(card->imageView()->image().has_value());
        EXPECT_EQ(card->width(), 393 - 32);
    }
    EXPECT_EQ(guide->chooseHowToRead()->titleLabel()->text(), "6. Choose how to read the book");
    EXPECT_EQ(guide->resultView()->imageCollectionView()->height(), 412);
    // Taller than the screen, never wider.
    EXPECT_GT(guide->contentView()->height(), guide->scrollView()->viewport()->height());
    EXPECT_EQ(guide->contentView()->width(), guide->scrollView()->viewport()->width());
    test::saveGalleryShot(&window, "Guide-top", colorCream());
    // Scrolls to the result card, the last in the column, for the second shot.
    guide->scrollView()->ensureWidgetVisible(guide->resultView(), 0, 0);
    test::saveGalleryShot(&window, "Guide-bottom", colorCream());

    guide->screenHeader()->closeButton()->click();
    env.advance(1);
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST(Guide, ThePagedCardMovesItsDotOnlyWhenTheSwipeHasComeToRest) {
    test::TestEnvironment env;
    GuideCollectionView card;
    // 361 pixels wide, the width a card gets inside the guide screen.
    card.resize(361, 520);
    card.show();
    CollectionView* pager = card.imageCollectionView();
    EXPECT_EQ(pager->numberOfItems(), 2);
    // Moving the offset one page width alone leaves the dot on page 0; only didEndScrolling, as a
    // stopped swipe would call it, moves the dot to page 1.
    pager->setContentOffset(QPointF(pager->width(), 0), false);
    EXPECT_EQ(card.pageControlView()->currentPage(), 0);
    card.didEndScrolling(*pager);
    EXPECT_EQ(card.pageControlView()->currentPage(), 1);
}

TEST(Guide, ExampleBookCardShrinksItsCoverTitleAndCutsTheLowerTexts) {
    test::ScreenWidth width(393);
    GuideBookView card;
    card.resize(170, 300);
    card.setBook("The Extraordinarily Long Title of a Book About Habits, Focus and Everything Else In Between",
                 "An Author With A Very Long Name Indeed", "A subtitle that goes on and on for more than two lines");
    card.show();
    // Changes the size once the card is shown, so the shrunken cover font and the title's two-line
    // cut are checked after a resize.
    card.resize(171, 300);
    EXPECT_LT(card.thumbTitleLabel()->font().pixelSize(), 14);
    EXPECT_LE(card.titleLabel()->height(), card.titleLabel()->fontMetrics().lineSpacing() * 2 + 1);
    EXPECT_TRUE(card.bgThumbImageView()->image().has_value());
    test::saveGalleryShot(&card, "Guide-example-book", colorCream());
}
