/*
 * Builds the font-size block of the display settings: a bold title, a slider whose ends are marked
 * by a small and a big "A", a row of scale marks named by sizesArr, and a thin divider. Everything
 * is anchored relative to the title and the small "A". The widget's height is fixed from the same
 * gaps, so a parent can stack it without a layout pass. applyReadingMode later recolours the
 * title, the slider, both "A"s and the marks from the reader theme named by the mode.
 */
#include "FontSizeView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <cmath>

#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Views/Detail/MeasuringScaleView.h"
#include "Views/Detail/ReaderSlider.h"

namespace vireloom {

namespace {
// The pixel size passed in is 14 or 20, the same as the slider's two ends, so each "A" previews
// its end of the range.
QLabel* makeA(QWidget* parent, int size) {
    auto* label = new QLabel("A", parent);
    QFont font;
    font.setPixelSize(size);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    setTextColor(label, colorDimGray());
    return label;
}
}  // namespace

FontSizeView::FontSizeView(QWidget* parent)
    : QWidget(parent),
      titleLabel_(new QLabel(this)),
      smallSizeLabel_(makeA(this, 14)),
      bigSizeLabel_(makeA(this, 20)),
      sizeSlider_(new ReaderSlider(14, 20, this)),
      stackView_(new QWidget(this)),
      stackLayout_(new QHBoxLayout(stackView_)),
      lineView_(new RoundedView(this)) {
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(18, FontStyle::Bold));
    setTextAndColor(titleLabel_, "Font Size", colorNearBlack());
    stackLayout_->setContentsMargins(0, 0, 0, 0);
    stackLayout_->setSpacing(15);
    lineView_->setBackgroundColor(colorDimGray());
    // Runs after stackLayout_ is built, since each mark is added to it.
    addScaleMarks();

    // The title is measured once from its size hint; the same value fixes its height and feeds the
    // total height below.
    const double titleHeight = titleLabel_->sizeHint().height();
    Anchors(titleLabel_).top(topOf(this));
    Anchors(titleLabel_).horizontalEdges(this, 20);
    Anchors(titleLabel_).height(titleHeight);
    Anchors(smallSizeLabel_).left(leftOf(this), scaled(16));
    Anchors(smallSizeLabel_).top(bottomOf(titleLabel_), scaled(30));
    Anchors(smallSizeLabel_).size(scaled(30), scaled(30));
    Anchors(bigSizeLabel_).right(rightOf(this), -scaled(16));
    Anchors(bigSizeLabel_).centerY(centerYOf(smallSizeLabel_));
    Anchors(bigSizeLabel_).size(scaled(30), scaled(30));
    Anchors(sizeSlider_).centerY(centerYOf(smallSizeLabel_));
    Anchors(sizeSlider_).left(rightOf(smallSizeLabel_), scaled(14));
    Anchors(sizeSlider_).right(leftOf(bigSizeLabel_), -scaled(14));
    Anchors(sizeSlider_).height(30);
    Anchors(stackView_).centerX(centerXOf(this));
    Anchors(stackView_).top(bottomOf(smallSizeLabel_), scaled(17));
    Anchors(stackView_).height(scaled(21));
    // Four marks, each fixed at scaled(72) wide, plus the three 15-pixel gaps of stackLayout_;
    // with a scale of 1 that is 288 + 45 = 333.
    Anchors(stackView_).width(4 * scaled(72) + 3 * 15);
    Anchors(lineView_).top(bottomOf(stackView_), 16);
    Anchors(lineView_).horizontalEdges(this, scaled(16));
    Anchors(lineView_).height(1);
    // Sum of the vertical chain: title, 30 gap, 30 "A", 17 gap, 21 marks row, 16 gap and the
    // 1-high divider. With a 22-pixel title and a scale of 1 that is 22+30+30+17+21+16+1 = 137,
    // rounded up.
    setFixedHeight(static_cast<int>(std::ceil(titleHeight + scaled(30) + scaled(30) + scaled(17) + scaled(21) + 16 + 1)));
}

void FontSizeView::addScaleMarks() {
    for (const QString& size : sizesArr) {
        auto* mark = new MeasuringScaleView(stackView_);
        mark->titleLabel()->setText(size);
        stackLayout_->addWidget(mark);
        marks_.push_back(mark);
    }
}

void FontSizeView::applyReadingMode(const QString& mode) {
    // An unknown mode yields no theme, and the colours then stay as they were.
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    setTextColor(titleLabel_, theme->text);
    sizeSlider_->applyReaderTheme(*theme);
    for (QLabel* a : {smallSizeLabel_, bigSizeLabel_}) setTextColor(a, theme->secondaryText);
    for (MeasuringScaleView* mark : marks_) mark->setColor(theme->caption);
}

}  // namespace vireloom
