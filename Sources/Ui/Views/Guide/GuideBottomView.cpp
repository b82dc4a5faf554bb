/*
 * Builds a cream bar with a one-point light-gray rule along its top edge, a bold "Summarize"
 * heading 16 in from the top left, and an "All Chapters" button. The constructor styles the
 * children before it anchors them.
 */
#include "GuideBottomView.h"

#include <QLabel>

#include "Components/Others/MainButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {


GuideBottomView::GuideBottomView(QWidget* parent)
    : QWidget(parent),
      titleLabel_(new QLabel(this)),
      spacingView_(new QWidget(this)),
      allButton_(new MainButton(this)),
      lineView_(new QWidget(this)) {
    styling();
    layout();
}

void GuideBottomView::styling() {
    fillBackground(this, colorCream());
    fillBackground(lineView_, colorLightGray());
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    setTextAndColor(titleLabel_, "Summarize", colorNearBlack());
    allButton_->setCenterText("All Chapters", colorOffWhite(), colorInk(), 18);
}

void GuideBottomView::layout() {
    Anchors(lineView_).horizontalEdges(this);
    Anchors(lineView_).top(topOf(this));
    Anchors(lineView_).height(1);
    Anchors(titleLabel_).top(topOf(this), 16);
    Anchors(titleLabel_).left(leftOf(this), 16);
    // The spacer is never seen and serves only as an anchor. It is 12 by 60, centred across the
    // bar and 15 below the heading; the button is centred on it vertically and runs from its right
    // edge to 16 short of the bar's right edge.
    Anchors(spacingView_).size(12, 60);
    Anchors(spacingView_).centerX(centerXOf(this));
    Anchors(spacingView_).top(bottomOf(titleLabel_), 15);
    Anchors(allButton_).height(60);
    Anchors(allButton_).centerY(centerYOf(spacingView_));
    Anchors(allButton_).left(rightOf(spacingView_));
    Anchors(allButton_).right(rightOf(this), -16);
}

}  // namespace vireloom
