/*
 * Draws one scale mark: a thin tick centred over a small label, both in one colour. setColor
 * recolours the tick and the label together.
 */
#include "MeasuringScaleView.h"

#include <QLabel>

#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

MeasuringScaleView::MeasuringScaleView(QWidget* parent)
    : QWidget(parent), titleLabel_(new QLabel(this)), pointView_(new RoundedView(this)) {
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(13, FontStyle::Regular));
    titleLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A radius of 0.5 is half the tick's width of 1, which rounds its ends.
    setCornerRadius(pointView_, 0.5);
    setColor(colorDimGray());
    Anchors(pointView_).top(topOf(this));
    Anchors(pointView_).centerX(centerXOf(titleLabel_));
    Anchors(pointView_).size(1, scaled(4));
    Anchors(titleLabel_).top(bottomOf(pointView_));
    Anchors(titleLabel_).horizontalEdges(this);
    Anchors(titleLabel_).bottom(bottomOf(this));
    // The fixed width matches the scaled(72) per mark that FontSizeView uses to size its marks
    // row.
    setFixedWidth(static_cast<int>(scaled(72)));
}

void MeasuringScaleView::setColor(const QColor& color) {
    setTextColor(titleLabel_, color);
    pointView_->setBackgroundColor(color);
}

}  // namespace vireloom
