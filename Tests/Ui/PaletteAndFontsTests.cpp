/*
 * Unit checks for the shared styling helpers: palette colours, fonts scaled to the screen width,
 * the left-aligned flow layout, small view helpers and the auto-growing text view. The screen
 * width is set per check through test::ScreenWidth. Sizes from these helpers follow that width,
 * and 393 is the width at which a size is used unchanged.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include "Extensions/AlignLeftFlowLayout.h"
#include "Extensions/AppFonts.h"
#include "Extensions/GrowingTextView.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"

using namespace vireloom;

// colorPaper has cream's value but is a separate object, while colorInk returns the same object on
// every call.
TEST(Palette, ColoursHaveTheirValuesAndAreMadeOnce) {
    EXPECT_EQ(colorCream().name(), "#fcf9ed");
    EXPECT_EQ(colorNearBlack().name(), "#212122");
    EXPECT_EQ(colorAsh().name(), "#b3b3b3");
    EXPECT_EQ(colorPaper(), colorCream());
    EXPECT_NE(&colorPaper(), &colorCream());
    EXPECT_EQ(&colorInk(), &colorInk());
}

TEST(Fonts, ScaleWithTheScreenWidthAndTakeTheStandInFaces) {
    struct Case {
        double width;
        int size;
        FontStyle style;
        bool times;
        QString face, family;
        double exact;
        int pixels;
        bool bold, italic;
    };
    // Sizes scale by width / 393. For example, 18 × 430 / 393 = 19.6947 becomes pixel size 20, and
    // 18 × 375 / 393 = 17.1756 becomes 17, so the pixel size is the scaled size rounded. In the
    // second family the Light style maps to an italic face.
    const Case cases[] = {
        {393, 18, FontStyle::Bold, false, "Bookerly-Bold", "Charis SIL", 18, 18, true, false},
        {430, 18, FontStyle::Bold, false, "Bookerly-Bold", "Charis SIL", 19.694656488549619, 20, true, false},
        {375, 18, FontStyle::Bold, false, "Bookerly-Bold", "Charis SIL", 17.175572519083970, 17, true, false},
        {393, 16, FontStyle::Light, false, "Bookerly-Light", "Charis SIL", 16, 16, false, false},
        {393, 15, FontStyle::Italic, false, "Bookerly-Italic", "Charis SIL", 15, 15, false, true},
        {393, 20, FontStyle::Light, true, "TimesNewRomanPS-ItalicMT", "Liberation Serif", 20, 20, false, true},
        {393, 20, FontStyle::Bold, true, "TimesNewRomanPS-BoldMT", "Liberation Serif", 20, 20, true, false},
        {393, 20, FontStyle::Regular, true, "TimesNewRomanPSMT", "Liberation Serif", 20, 20, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face.toStdString() + " @" + std::to_string(c.width));
        test::ScreenWidth screen(c.width);
        const QFont font = c.times ? timesNewRomanFont(c.size, c.style) : appFont(c.size, c.style);
        EXPECT_EQ(c.times ? timesNewRomanFaceName(c.style) : appFontFaceName(c.style), c.face);
        EXPECT_NEAR(scaledFontSize(c.size), c.exact, 1e-9);
        EXPECT_EQ(font.pixelSize(), c.pixels);
        // QFontInfo reports the family and style actually resolved, which is what the family, bold
        // and italic columns are checked against.
        const QFontInfo info(font);
        EXPECT_EQ(info.family(), c.family);
        EXPECT_EQ(info.bold(), c.bold);
        EXPECT_EQ(info.italic(), c.italic);
    }
}

TEST(Fonts, AFaceWithoutAnInstalledStandInFallsBackToTheSystemFont) {
    // 17.4 becomes pixel size 17, and a face that is not available yields the system's general
    // font.
    const QFont font = fontForFace("Bookerly-Condensed", 17.4);
    EXPECT_FALSE(isFaceAvailable("Bookerly-Condensed"));
    EXPECT_EQ(font.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_EQ(font.pixelSize(), 17);
}

TEST(AlignLeftFlowLayout, PacksEachRowFromTheLeftInsetAndBreaksBeforeTheRightInset) {
    AlignLeftFlowLayout layout;
    // Left and right insets are 16, top and bottom 8, and the row width is 220.
    layout.sectionInset = QMarginsF(16, 8, 16, 8);
    // 16 + 50 + 10 + 70 + 10 + 40 = 196 fits in 220 − 16; the 60 wide cell does not and starts a row.
    const std::vector<QSizeF> sizes{{50, 30}, {70, 30}, {40, 20}, {60, 30}, {300, 30}};
    const auto frames = layout.frames(sizes, 220);
    ASSERT_EQ(frames.size(), sizes.size());
    // Items and rows are 10 apart: 16 + 50 + 10 = 76 and 76 + 70 + 10 = 156. The 20-tall cell sits
    // at 8 + (30 − 20) / 2 = 13, and the second row starts at 8 + 30 + 10 = 48.
    EXPECT_EQ(frames[0], QRectF(16, 8, 50, 30));
    EXPECT_EQ(frames[1], QRectF(76, 8, 70, 30));
    EXPECT_EQ(frames[2], QRectF(156, 13, 40, 20));  // centred in its row
    EXPECT_EQ(frames[3], QRectF(16, 48, 60, 30));
    // A cell wider than the row still gets a row of its own.
    EXPECT_EQ(frames[4], QRectF(16, 88, 300, 30));
    // The third row ends at 88 + 30 = 118; adding the bottom inset of 8 gives 126.
    EXPECT_DOUBLE_EQ(layout.contentHeight(sizes, 220), 126);
    // No items give no frames.
    EXPECT_TRUE(layout.frames({}, 220).empty());
}

TEST(ViewExtensions, CornerRadiusReadsBackAndMarginsScale) {
    QWidget view;
    setCornerRadius(&view, 12);
    EXPECT_EQ(cornerRadius(&view), 12);

    QVBoxLayout layout;
    {
        // At 393 the margins are used as given; at 786 they double, 6 → 12 and 3 → 6. In both
        // calls left and right are 0.
        test::ScreenWidth screen(393);
        setScaledLayoutMargins(&layout, 6, 6);
        EXPECT_EQ(layout.contentsMargins(), QMargins(0, 6, 0, 6));
    }
    test::ScreenWidth screen(786);
    setScaledLayoutMargins(&layout, 6, 3);
    EXPECT_EQ(layout.contentsMargins(), QMargins(0, 12, 0, 6));
}

TEST(ViewExtensions, TypewriteAppendsOneCharacterAtATimeOnTheScheduler) {
    test::TestEnvironment env;
    QLabel label("> ");
    int completions = 0;
    // The callback adds only when done is true, so completions counts finishing calls.
    typewrite(&label, "héy", 10, [&](bool done) { completions += done; });
    // The first character appears at 0.05 s and not before. é counts as one character and is shown
    // by 0.15 s, and the last character by 0.35 s, when the single completion has run.
    env.advance(0.049);
    EXPECT_EQ(label.text(), "> ");
    env.advance(0.001);
    EXPECT_EQ(label.text(), "> h");
    env.advance(0.1);
    EXPECT_EQ(label.text(), "> hé");
    env.advance(0.2);
    EXPECT_EQ(label.text(), "> héy");
    EXPECT_EQ(completions, 1);
}

TEST(ViewExtensions, AsImageIsTheViewsSizeAndShowsItsPaint) {
    QLabel label("Key idea");
    label.setAutoFillBackground(true);
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, colorCoral());
    label.setPalette(palette);
    label.resize(120, 40);
    const QImage image = asImage(&label);
    // The image may be at a higher device pixel ratio; divided by that ratio, its size matches the
    // widget's 120 × 40.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(120, 40));
    EXPECT_EQ(QColor(image.pixel(2, 2)), colorCoral());
}

TEST(GrowingTextView, HidesItsPlaceholderWhileThereIsTextAndGrowsWithinItsLimits) {
    GrowingTextView view;
    view.setFont(appFont(16, FontStyle::Regular));
    view.setPlaceholder("Ask anything");
    view.setMinHeight(40);
    view.setMaxHeight(120);
    view.resize(300, 40);
    view.show();
    // The placeholder shows while the view is empty and uses the view's font.
    EXPECT_FALSE(view.placeholderLabel()->isHidden());
    EXPECT_EQ(view.placeholderLabel()->font(), view.font());
    const int oneLine = view.height();
    EXPECT_GE(oneLine, 40);

    view.setPlainText("one\ntwo\nthree");
    EXPECT_TRUE(view.placeholderLabel()->isHidden());
    EXPECT_GT(view.height(), oneLine);
    // Forty lines would pass the limit, so the height stops at the 120 maximum. Clearing brings
    // back both the placeholder and the one-line height.
    view.setPlainText(QString("line\n").repeated(40));
    EXPECT_EQ(view.height(), 120);
    view.clear();
    EXPECT_FALSE(view.placeholderLabel()->isHidden());
    EXPECT_EQ(view.height(), oneLine);
}
