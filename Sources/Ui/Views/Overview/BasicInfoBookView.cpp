/*
 * Builds one column of book facts: chapter count, title, author and subtitle labels separated by
 * scaled gaps. Below them sits a frame holding a progress caption over a thin bar, sized so the
 * caption's font always fits.
 */
#include "BasicInfoBookView.h"

#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Components/Others/LineProgressView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

namespace {

// Labels made here start without a parent, and adding them to the column later reparents them to
// the view. Each gets 16 side margins inside itself, because the column has none.
QLabel* makeLabel(int size, FontStyle style, const QColor& color, bool wraps) {
    auto* label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(size, style));
    label->setWordWrap(wraps);
    label->setContentsMargins(16, 0, 16, 0);
    setTextColor(label, color);
    return label;
}
}  // namespace

BasicInfoBookView::BasicInfoBookView(QWidget* parent)
    : QWidget(parent),
      countChapLabel_(makeLabel(15, FontStyle::Bold, colorDimGray(), false)),
      titleBookLabel_(makeLabel(20, FontStyle::Bold, colorNearBlack(), true)),
      authorBookLabel_(makeLabel(15, FontStyle::Bold, colorDimGray(), true)),
      subtitleBookLabel_(makeLabel(16, FontStyle::Regular, colorTextGray(), true)),
      frameProgressView_(new QWidget),
      progressView_(new LineProgressView(frameProgressView_)),
      progressLabel_(new QLabel(frameProgressView_)) {
    progressLabel_->setTextFormat(Qt::PlainText);
    progressLabel_->setFont(appFont(14, FontStyle::Regular));
    setTextColor(progressLabel_, colorNearBlack());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(countChapLabel_);
    column->addSpacing(scaledPx(12));
    column->addWidget(titleBookLabel_);
    column->addSpacing(scaledPx(5));
    column->addWidget(authorBookLabel_);
    column->addSpacing(scaledPx(10));
    column->addWidget(subtitleBookLabel_);
    column->addSpacing(scaledPx(20));
    // The label is as tall as its font needs, so "completed" keeps its descenders above the bar;
    // the frame grows with it (at least 28).
    const double labelHeight = std::max(28 - 5 - scaled(5) - scaled(5), static_cast<double>(progressLabel_->fontMetrics().height()));
    frameProgressView_->setFixedHeight(static_cast<int>(std::ceil(std::max(28.0, labelHeight + 5 + 2 * scaled(5)))));
    column->addWidget(frameProgressView_);
    Anchors(progressLabel_).top(topOf(frameProgressView_));
    Anchors(progressLabel_).left(leftOf(frameProgressView_), 16);
    Anchors(progressLabel_).height(labelHeight);
    // The bar hangs scaled(5) below the caption's bottom and spans the frame with 16 on each side.
    Anchors(progressView_).top(bottomOf(progressLabel_), scaled(5));
    Anchors(progressView_).horizontalEdges(frameProgressView_, 16);
    Anchors(progressView_).height(scaled(5));
}

}  // namespace vireloom
