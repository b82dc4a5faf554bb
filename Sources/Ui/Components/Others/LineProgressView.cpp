/*
 * Draws a rounded track with a rounded bar inside it, the bar's width being the track's width less
 * an animated trailing inset. Every change of the inset, and every resize, lays the bar out again.
 * setProgress animates the inset toward the part of the given full width not yet filled.
 * applyReadingMode swaps both colours from a reader theme.
 */
#include "LineProgressView.h"

#include <cmath>

#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"

namespace vireloom {

LineProgressView::LineProgressView(QWidget* parent) : RoundedView(parent), progessView_(new RoundedView(this)) {
    setBackgroundColor(withAlpha(Qt::black, 0.2));
    setCornerRadius(this, 2.5);
    progessView_->setBackgroundColor(colorInk());
    setCornerRadius(progessView_, 2.5);
    trailingInset_.onChange([this](double) { layoutBar(); });
    layoutBar();
}

void LineProgressView::setProgress(double width, double percent) {
    // Worked: a width of 300 at 40 % gives a target inset of 180, so a 300 wide track shows a 120
    // wide bar.
    const double target = width - width * percent / 100.0;
    // An empty bar animates from no width, not from the huge starting inset.
    if (trailingInset_.value() > this->width() && !trailingInset_.isAnimating()) trailingInset_.setValue(this->width());
    trailingInset_.animateTo(target, 0.25, AnimationCurve::easeInOut);
}

void LineProgressView::layoutBar() {
    const double barWidth = std::max(0.0, width() - trailingInset_.value());
    // Wider than the track is fine: the track clips it.
    progessView_->setGeometry(0, 0, static_cast<int>(std::lround(std::min(barWidth, 1e6))), height());
}

void LineProgressView::applyReadingMode(const QString& mode) {
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    setBackgroundColor(theme->progressTrack);
    progessView_->setBackgroundColor(theme->text);
}

void LineProgressView::resizeEvent(QResizeEvent* event) {
    RoundedView::resizeEvent(event);
    layoutBar();
}

}  // namespace vireloom
