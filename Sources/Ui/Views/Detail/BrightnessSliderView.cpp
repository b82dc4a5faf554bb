/*
 * Lays out the brightness block with anchors: the title on top, then a row of small sun, slider
 * and big sun, then a thin divider. The view fixes its own height to that stack. applyReadingMode
 * recolours the title, slider and suns from the reader theme.
 */
#include "BrightnessSliderView.h"

#include <QLabel>
#include <cmath>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Views/Detail/ReaderSlider.h"

namespace vireloom {

BrightnessSliderView::BrightnessSliderView(QWidget* parent)
    : QWidget(parent),
      titleLabel_(new QLabel(this)),
      darkSizeImage_(new ImageView(this)),
      lightSizeImage_(new ImageView(this)),
      brightnessSlider_(new ReaderSlider(0, 1, this)),
      lineView_(new RoundedView(this)) {
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(18, FontStyle::Bold));
    setTextAndColor(titleLabel_, "Brightness", colorNearBlack());
    darkSizeImage_->setImageNamed("ic_sun");
    lightSizeImage_->setImageNamed("ic_sun_fill");
    for (ImageView* sun : {darkSizeImage_, lightSizeImage_}) {
        sun->setContentMode(ImageView::ContentMode::aspectFit);
        sun->setTintColor(colorDimGray());
    }
    lineView_->setBackgroundColor(colorDimGray());

    // The title's height is read once from its hint here, so later font changes don't move the row
    // below it.
    const double titleHeight = titleLabel_->sizeHint().height();
    Anchors(titleLabel_).top(topOf(this));
    Anchors(titleLabel_).horizontalEdges(this, 20);
    Anchors(titleLabel_).height(titleHeight);
    Anchors(darkSizeImage_).left(leftOf(this), scaled(27));
    Anchors(darkSizeImage_).top(bottomOf(titleLabel_), 15);
    Anchors(darkSizeImage_).size(scaled(19), scaled(19));
    Anchors(lightSizeImage_).right(rightOf(this), -scaled(16));
    // The big sun and the slider are both centred on the small sun, so the whole row shares one
    // axis.
    Anchors(lightSizeImage_).centerY(centerYOf(darkSizeImage_));
    Anchors(lightSizeImage_).size(scaled(30), scaled(30));
    Anchors(brightnessSlider_).centerY(centerYOf(darkSizeImage_));
    Anchors(brightnessSlider_).left(rightOf(darkSizeImage_), scaled(16));
    Anchors(brightnessSlider_).right(leftOf(lightSizeImage_), -scaled(16));
    Anchors(brightnessSlider_).height(30);
    Anchors(lineView_).top(bottomOf(darkSizeImage_), 19);
    Anchors(lineView_).horizontalEdges(this, scaled(16));
    Anchors(lineView_).height(1);
    // Adds up title, gap, small sun, gap and line in turn. With a title 22 high and scaled(19) at
    // 19, that gives ceil(22 + 15 + 19 + 19 + 1) = 76. The big sun, 30 high, overhangs the small
    // one by 5.5 at each end but stays inside the 19 gap.
    setFixedHeight(static_cast<int>(std::ceil(titleHeight + 15 + scaled(19) + 19 + 1)));
}

void BrightnessSliderView::applyReadingMode(const QString& mode) {
    const ReaderTheme* theme = readerThemeOrLog(mode);
    // An unknown mode changes nothing. The divider keeps its gray in every mode.
    if (!theme) return;
    setTextColor(titleLabel_, theme->text);
    brightnessSlider_->applyReaderTheme(*theme);
    for (ImageView* sun : {darkSizeImage_, lightSizeImage_}) sun->setTintColor(theme->secondaryText);
}

}  // namespace vireloom
