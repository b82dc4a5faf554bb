/*
 * Tests the spotlight overlay. The overlay covers its screen, takes every click, dims everything
 * except an optional hole around a target, and follows the screen's size. pixelAt renders the
 * screen onto a white image and reads one pixel, so the colour checks see the composed result of
 * the screen, the overlay and the hole.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include "Components/Others/ImageView.h"
#include "Components/Others/SpotlightOverlay.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {

QColor pixelAt(QWidget* screen, QPoint point) {
    QImage image(screen->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    screen->render(&image);
    return image.pixelColor(point);
}

}  // namespace

TEST(SpotlightOverlay, CoversTheScreenTakesEveryTapAndShowsTheSpotlitViewInItsOwnColours) {
    test::TestEnvironment env;
    QWidget screen;
    screen.resize(393, 852);
    fillBackground(&screen, colorCream());
    auto* target = new QPushButton(&screen);
    target->setGeometry(100, 100, 80, 40);
    target->setStyleSheet("QPushButton { background: #F37580; border: none; }");
    int taps = 0;
    QObject::connect(target, &QPushButton::clicked, [&] { ++taps; });

    SpotlightOverlay* overlay = SpotlightOverlay::overScreen(&screen);
    ImageView* hand = overlay->addHand(colorCream());
    hand->setGeometry(150, 130, 40, 40);
    screen.show();
    overlay->showOnTop();
    EXPECT_EQ(overlay->geometry(), screen.rect());
    EXPECT_EQ(overlay->dimColor(), withAlpha(colorNearBlack(), 0.8));
    EXPECT_EQ(hand->tintColor(), colorCream()) << "a light hand, which shows on the dim";

    // Taps on the target, even through the hand, end on the layer.
    QTest::mouseClick(&screen, Qt::LeftButton, {}, QPoint(140, 120));
    QTest::mouseClick(&screen, Qt::LeftButton, {}, QPoint(160, 135));
    EXPECT_EQ(taps, 0);
    // The hand lets clicks through to the layer below it, so it never catches a tap itself.
    EXPECT_TRUE(hand->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Dimmed everywhere without a hole; with one, the target shows in its own colours.
    EXPECT_NE(pixelAt(&screen, QPoint(110, 110)), QColor("#F37580"));
    overlay->spotlight(target, 4, 24);
    // The hole is the target grown by 4 on each side: (100, 100, 80, 40) becomes (96, 96, 88, 48).
    EXPECT_EQ(overlay->hole(), QRect(96, 96, 88, 48));
    EXPECT_EQ(pixelAt(&screen, QPoint(110, 110)), QColor("#F37580"));
    // (300, 400) lies outside the hole, so it stays dimmed.
    EXPECT_NE(pixelAt(&screen, QPoint(300, 400)), colorCream());

    // The layer keeps to the screen's edges.
    screen.resize(375, 667);
    // Layout runs before the geometry is read, so the overlay has followed the resize.
    layoutIfNeeded(&screen);
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 375, 667));
}
