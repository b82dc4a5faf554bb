/*
 * Drives the shared widgets (the main and symbol buttons, the empty-shelf view and the three
 * headers) through their set-up calls. It then checks the resulting text, colours, fonts,
 * visibility and pixel geometry. Tests that time taps create a test::TestEnvironment and move its
 * clock with advance(), so throttled actions can be matched to exact millisecond offsets. Most
 * tests end by saving a gallery shot over a page colour, taken after the assertions so the picture
 * shows the state just checked.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QLabel>
#include <QTest>

#include "Components/Header/ModalHeader.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Header/TabbarHeader.h"
#include "Components/Others/EmptyView.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/AnimatedValue.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"

using namespace vireloom;

namespace {

// Background for a header's gallery shot in each reading mode; any mode other than "dark" or
// "old", "light" included, falls through to paper.
QColor pageColour(const QString& mode) {
    if (mode == "dark") return colorCharcoal();
    if (mode == "old") return colorOldPaper();
    return colorPaper();
}

}  // namespace

TEST(MainButton, ArrangesTitleAndIconAndKeepsTheOtherArrangementHidden) {
    MainButton button;
    // The corner radius checked later, 30, is half of this 60-pixel height.
    button.resize(300, 60);
    button.show();
    // Default arrangement before any set-up call: a centred "Select" title in cream, 18 px bold,
    // on a fully transparent background, with the icon frame hidden.
    EXPECT_EQ(button.textCenterLabel()->text(), "Select");
    EXPECT_EQ(textColor(button.textCenterLabel()), colorCream());
    EXPECT_EQ(button.textCenterLabel()->font().pixelSize(), 18);
    EXPECT_TRUE(QFontInfo(button.textCenterLabel()->font()).bold());
    EXPECT_EQ(button.backgroundColor().alpha(), 0);
    EXPECT_TRUE(button.frameCenterView()->isHidden());

    // Switching to text-then-icon swaps the visible arrangement: the centre label hides and the
    // frame holding the left label and the icon shows. The last argument, 8, is the offset the
    // next check expects between the label's right edge and the icon's x.
    button.setTextWithIcon("Continue", colorOffWhite(), AppImage::named("ic_open"), colorInk(), 8);
    EXPECT_TRUE(button.textCenterLabel()->isHidden());
    EXPECT_FALSE(button.frameCenterView()->isHidden());
    EXPECT_EQ(button.textLeftLabel()->geometry().x() + button.textLeftLabel()->width(),
              button.iconImageView()->x() + 8);
    EXPECT_EQ(button.iconImageView()->size(), QSize(35, 35));
    // The frame is what gets centred, so label and icon together sit in the middle of the
    // 300-pixel width.
    EXPECT_EQ(button.frameCenterView()->geometry().center().x(), button.rect().center().x());
    EXPECT_EQ(cornerRadius(&button), 30);
    // The tint is only for this gallery shot; it is cleared with an invalid QColor before the next
    // arrangement so it does not carry over.
    button.iconImageView()->setTintColor(colorOffWhite());
    test::saveGalleryShot(&button, "MainButton-textWithIcon", colorCream());

    button.iconImageView()->setTintColor(QColor());
    button.setIconWithText("Select", colorNearBlack(), AppImage::named("ic_select"), colorBone());
    button.setBorder(1, colorNearBlack());
    // Icon-first layout puts the 35-pixel icon at x 0 and the label at 35 + 8 = 43, even though no
    // spacing is passed in this call.
    EXPECT_EQ(button.iconImageView()->x(), 0);
    EXPECT_EQ(button.textLeftLabel()->x(), 35 + 8) << "8 after the icon";
    test::saveGalleryShot(&button, "MainButton-iconWithText", colorCream());

    // Back to a single centred title: the frame hides again, the font takes the requested 20 px
    // and the background takes the ink colour passed in.
    button.setCenterText("Start", colorCream(), colorInk(), 20);
    EXPECT_TRUE(button.frameCenterView()->isHidden());
    EXPECT_FALSE(button.textCenterLabel()->isHidden());
    EXPECT_EQ(button.textCenterLabel()->font().pixelSize(), 20);
    EXPECT_EQ(button.backgroundColor(), colorInk());
    test::saveGalleryShot(&button, "MainButton-centerText", colorCream());
}

TEST(SymbolButton, CentresItsSymbolAtTheGivenSizeWhateverTheButtonSize) {
    SymbolButton button;
    button.show();
    // One wide and one tall size show that the 40-pixel symbol stays centred and is never
    // stretched to either side; setSymbol is called again after each resize.
    for (QSize size : {QSize(100, 60), QSize(42, 300)}) {
        button.resize(size);
        button.setSymbol(AppImage::named("ic_close"), 40, colorLightGray(), 20);
        EXPECT_EQ(button.symbolImageView()->size(), QSize(40, 40));
        EXPECT_EQ(button.symbolImageView()->geometry().center(), button.rect().center());
    }
    // The fourth setSymbol argument, 20, is the radius read back here.
    EXPECT_EQ(cornerRadius(&button), 20);
    EXPECT_TRUE(button.isEnabled());
    button.resize(60, 60);
    test::saveGalleryShot(&button, "SymbolButton", colorCream());
}

TEST(EmptyView, ShowsItsPictureAndTitleOverlappingByFiveScaledPoints) {
    // Each width sets the screen scale for the view built inside the loop; the view itself is
    // always 393 wide, so only the scale differs.
    for (double width : {393.0, 430.0}) {
        test::ScreenWidth screen(width);
        EmptyView view;
        view.resize(393, 300);
        view.show();
        EXPECT_EQ(view.titleLabel()->text(), "No books on your shelf yet");
        EXPECT_EQ(textColor(view.titleLabel()), colorDimGray());
        ASSERT_TRUE(view.iconImageView()->image().has_value());
        // The icon is 60 square at both widths. In the overlap check below, QRect::bottom() is the
        // icon's last row, so bottom() + 1 minus the title's y is how many rows the title starts
        // above the icon's end.
        EXPECT_EQ(view.iconImageView()->size(), QSize(60, 60));
        // Whole pixels: 5 × s rounds to 5 on both widths.
        EXPECT_EQ(view.iconImageView()->geometry().bottom() + 1 - view.titleLabel()->y(), 5);
        // Only the 393-wide run is saved, so the gallery holds one EmptyView shot.
        if (width == 393) test::saveGalleryShot(&view, "EmptyView", colorCream());
    }
}

TEST(ScreenHeader, ShowsEitherButtonAndTheLineAsAskedAndLaysOutFiftyTall) {
    test::ScreenWidth screen(393);
    ScreenHeader header;
    header.resize(393, ScreenHeader::preferredHeight());
    header.show();
    // Layout at width 393: the 40-pixel buttons sit at y 5, which is (50 − 40) / 2. The back
    // button is 16 from the left, the close button at 393 − 16 − 40 = 337, and the 1-pixel line on
    // the last row, y 49.
    EXPECT_EQ(header.height(), 50);
    // Before set-up everything shows.
    EXPECT_FALSE(header.backButton()->isHidden());
    EXPECT_FALSE(header.closeButton()->isHidden());
    EXPECT_FALSE(header.lineView()->isHidden());
    EXPECT_TRUE(header.closeWhenLoadingButton()->isHidden());
    EXPECT_EQ(header.backButton()->geometry(), QRect(16, 5, 40, 40));
    EXPECT_EQ(header.closeButton()->geometry(), QRect(393 - 56, 5, 40, 40));
    // The loading catcher covers exactly the close button's rectangle but starts hidden.
    EXPECT_EQ(header.closeWhenLoadingButton()->geometry(), header.closeButton()->geometry());
    EXPECT_EQ(header.lineView()->geometry(), QRect(0, 49, 393, 1));

    // With these flags the back button shows while the close button and the line hide; the flipped
    // flags below give the opposite for all three.
    header.setupHeader("Summarizing", true, false);
    EXPECT_EQ(header.titleLabel()->text(), "Summarizing");
    EXPECT_FALSE(header.backButton()->isHidden());
    EXPECT_TRUE(header.closeButton()->isHidden());
    EXPECT_TRUE(header.lineView()->isHidden());
    header.setupHeader("Options", false, true);
    EXPECT_TRUE(header.backButton()->isHidden());
    EXPECT_FALSE(header.closeButton()->isHidden());
    EXPECT_FALSE(header.lineView()->isHidden());
    EXPECT_EQ(header.titleLabel()->font().pixelSize(), 20);
}

TEST(ScreenHeader, ThrottlesBackAndCloseTapsIntoCloseActionAndLetsTheBusyCatcherTakeCloseTaps) {
    test::TestEnvironment env;
    ScreenHeader header;
    header.resize(393, 50);
    header.show();
    std::vector<long> reportedMs;
    // Each report is the scheduler's elapsed seconds rounded to whole milliseconds, so reports can
    // be matched to the timeline below.
    header.closeAction = [&] { reportedMs.push_back(std::lround(env.scheduler->elapsed() * 1000)); };

    // Timeline: a back tap at 0 reports at once, and the two taps at 100 ms fall inside the
    // throttle, giving a single report at 300 ms. The close tap at 1100 ms reports at once, so
    // back and close share one throttled closeAction.
    header.backButton()->click();
    env.advance(0.1);
    header.backButton()->click();
    header.backButton()->click();
    env.advance(1);
    header.closeButton()->click();
    env.advance(1);
    EXPECT_EQ(reportedMs, (std::vector<long>{0, 300, 1100}));

    // With the catcher shown, a click on the close button's spot lands on the catcher only.
    int caught = 0;
    QObject::connect(header.closeWhenLoadingButton(), &QAbstractButton::clicked, [&] { ++caught; });
    // Once shown, the catcher lies over the close button, so childAt on that spot returns it and
    // the mouse click reaches it alone; closeAction's report count stays at 3.
    header.closeWhenLoadingButton()->show();
    const QPoint spot = header.closeButton()->geometry().center();
    ASSERT_EQ(header.childAt(spot), header.closeWhenLoadingButton());
    QTest::mouseClick(header.childAt(spot), Qt::LeftButton);
    env.advance(1);
    EXPECT_EQ(caught, 1);
    EXPECT_EQ(reportedMs.size(), 3u);
}

TEST(Headers, RestyleForTheThreeColourModesAndIgnoreAnyOtherValue) {
    test::ConsoleCapture console;
    ScreenHeader header;
    header.resize(393, 50);
    header.setupHeader("Chapters", false, true);
    header.show();
    ModalHeader modal;
    modal.resize(393, 60);
    modal.show();
    modal.titleLabel()->setText("Display Settings");

    // Each row gives the title colour shared by both headers, the screen header's line colour and
    // the modal's indicator colour.
    struct Expect {
        QString mode;
        QColor title, line, indicator;
    };
    const Expect table[] = {
        {"dark", colorOffWhite(), colorTextGray(), colorTextGray()},
        {"old", colorNearBlack(), colorParchment(), colorLinen()},
        {"light", colorNearBlack(), colorLightGray(), withAlpha(colorNearBlack(), 0.2)},
    };
    for (const Expect& e : table) {
        header.applyReadingMode(e.mode);
        modal.applyReadingMode(e.mode);
        EXPECT_EQ(textColor(header.titleLabel()), e.title) << e.mode.toStdString();
        EXPECT_EQ(header.lineView()->backgroundColor(), e.line) << e.mode.toStdString();
        EXPECT_EQ(textColor(modal.titleLabel()), e.title) << e.mode.toStdString();
        EXPECT_EQ(modal.indicatorView()->backgroundColor(), e.indicator) << e.mode.toStdString();
        test::saveGalleryShot(&header, "ScreenHeader-" + e.mode, pageColour(e.mode));
        test::saveGalleryShot(&modal, "ModalHeader-" + e.mode, pageColour(e.mode));
    }
    // Dark is applied first so a wrongly accepted value would show as a change. "Dark" differs
    // only in case, while "" and "sepia" are unknown, and all three must leave the dark colours in
    // place.
    header.applyReadingMode("dark");
    modal.applyReadingMode("dark");
    for (QString other : {"Dark", "", "sepia"}) {
        header.applyReadingMode(other);
        modal.applyReadingMode(other);
    }
    EXPECT_EQ(textColor(header.titleLabel()), colorOffWhite());
    EXPECT_EQ(header.lineView()->backgroundColor(), colorTextGray());
    EXPECT_EQ(modal.indicatorView()->backgroundColor(), colorTextGray());
    // The capitalised value is expected to be reported on the console.
    EXPECT_TRUE(console.contains("out scale Dark"));
    // The indicator is 36 by 5 at y 15, centred with integer division: (393 − 36) / 2 = 178.
    EXPECT_EQ(modal.indicatorView()->geometry(), QRect((393 - 36) / 2, 15, 36, 5));
}

TEST(TabbarHeader, ReportsBackAndSearchTaps) {
    test::TestEnvironment env;
    TabbarHeader header;
    header.resize(393, 50);
    header.show();
    int back = 0, search = 0;
    header.onBackAction = [&] { ++back; };
    header.onOpenSearchAction = [&] { ++search; };
    // The default title is "Quenbury" and the search button starts hidden; QAbstractButton::click
    // still emits clicked on a hidden button, so its action fires.
    EXPECT_EQ(header.titleLabel()->text(), "Quenbury");
    EXPECT_TRUE(header.searchButton()->isHidden());
    header.backButton()->click();
    header.searchButton()->click();
    // The clock is advanced before counting so actions queued on it have run.
    env.advance(0.5);
    EXPECT_EQ(back, 1);
    EXPECT_EQ(search, 1);
    // Shown only so the gallery shot includes the search button.
    header.searchButton()->show();
    test::saveGalleryShot(&header, "TabbarHeader", colorCream());
}
