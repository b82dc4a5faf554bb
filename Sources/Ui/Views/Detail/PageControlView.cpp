/*
 * Lays out a fixed-size row with a 200-wide centred label and a chevron button at each end, and
 * recolours them for a reading mode. It keeps no page state: the owner sets the label's text and
 * the buttons' alpha.
 */
#include "PageControlView.h"

#include <QLabel>
#include <cmath>

#include "Components/Others/ImageView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

PageControlView::PageControlView(QWidget* parent)
    : QWidget(parent),
      countLabel_(new QLabel(this)),
      backButton_(new SymbolButton(this)),
      nextButton_(new SymbolButton(this)) {
    countLabel_->setTextFormat(Qt::PlainText);
    countLabel_->setFont(appFont(18, FontStyle::Regular));
    countLabel_->setAlignment(Qt::AlignCenter);
    setTextColor(countLabel_, colorNearBlack());
    // The square side, 35 scaled points rounded to whole pixels, sizes both chevron icons and also
    // sets the widget's height.
    const int side = static_cast<int>(std::lround(scaled(35)));
    backButton_->setSymbol(AppImage::named("ic_chevron_left"), side);
    nextButton_->setSymbol(AppImage::named("ic_chevron_right"), side);
    nameIconButton(backButton_, "Previous chapter");
    nameIconButton(nextButton_, "Next chapter");

    // The width is the 200-wide label plus 86 scaled points for the two buttons. For example, if
    // scaled(86) is 86, the widget is 286 wide.
    setFixedSize(static_cast<int>(std::lround(200 + scaled(86))), side);
    Anchors(countLabel_).center(this);
    Anchors(countLabel_).width(200);
    Anchors(countLabel_).height(heightOf(this));
    Anchors(backButton_).left(leftOf(this));
    Anchors(backButton_).centerY(centerYOf(this));
    Anchors(backButton_).size(scaled(35), scaled(35));
    Anchors(nextButton_).right(rightOf(this));
    Anchors(nextButton_).centerY(centerYOf(this));
    Anchors(nextButton_).size(scaled(35), scaled(35));
}

void PageControlView::applyReadingMode(const QString& mode) {
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    setTextColor(countLabel_, theme->text);
    // Both chevrons take the theme's icon tint on their image view. An unknown mode has already
    // returned above, so earlier colours stay.
    for (SymbolButton* button : {backButton_, nextButton_}) button->symbolImageView()->setTintColor(theme->icon);
}

}  // namespace vireloom
