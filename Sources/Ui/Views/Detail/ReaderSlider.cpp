/*
 * Draws a horizontal track with a round thumb and maps between the pointer's x and a float value
 * within a fixed range. setValue clamps the value and repaints without reporting. moveThumbTo,
 * used by press and move events, converts an x position, sets the value and calls valueChanged.
 * The thumb radius r is half the height less one, and the thumb's centre travels from r to
 * width−r, so the track is inset by r at both ends.
 */
#include "ReaderSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Framework/DesktopScrollInput.h"

namespace vireloom {

ReaderSlider::ReaderSlider(float minimum, float maximum, QWidget* parent)
    : QWidget(parent),
      minimum_(minimum),
      maximum_(maximum),
      value_(minimum),
      filled_(colorInk()),
      unfilled_(withAlpha(colorNearBlack(), 0.2)),
      thumb_(colorCream()) {
    // The thumb follows the pointer wherever it goes until the release.
    DesktopScrollInput::keepDrag(this);
}

void ReaderSlider::setValue(float value) {
    value_ = std::clamp(value, minimum_, maximum_);
    update();
}

void ReaderSlider::moveThumbTo(double x) {
    const double r = thumbRadius();
    // The span is at least 1, so a widget narrower than the thumb never divides by zero. For
    // example, width 230 and height 30 give r 14 and span 202, and x 115 maps to t 0.5, the middle
    // of the range.
    const double span = std::max(1.0, width() - 2 * r);
    const double t = std::clamp((x - r) / span, 0.0, 1.0);
    setValue(static_cast<float>(minimum_ + t * (maximum_ - minimum_)));
    if (valueChanged) valueChanged(value_);
}

void ReaderSlider::setTrackColors(const QColor& filled, const QColor& unfilled) {
    filled_ = filled;
    unfilled_ = unfilled;
    update();
}

void ReaderSlider::applyReaderTheme(const ReaderTheme& theme) { setTrackColors(theme.fill, theme.track); }

void ReaderSlider::setThumbColor(const QColor& color) {
    thumb_ = color;
    update();
}

void ReaderSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = thumbRadius();
    // An empty range draws the thumb at the left end instead of dividing by zero.
    const double t = maximum_ > minimum_ ? (value_ - minimum_) / (maximum_ - minimum_) : 0;
    const double cx = r + t * (width() - 2 * r);
    const double cy = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(unfilled_);
    painter.drawRoundedRect(QRectF(r, cy - 2, width() - 2 * r, 4), 2, 2);
    painter.setBrush(filled_);
    // The filled part runs from the track's left end to the thumb's centre, drawn over the
    // unfilled track.
    painter.drawRoundedRect(QRectF(r, cy - 2, cx - r, 4), 2, 2);
    painter.setBrush(thumb_);
    painter.setPen(QPen(withAlpha(Qt::black, 0.15), 1));
    painter.drawEllipse(QPointF(cx, cy), r, r);
}

void ReaderSlider::mousePressEvent(QMouseEvent* event) { moveThumbTo(event->position().x()); }

void ReaderSlider::mouseMoveEvent(QMouseEvent* event) { moveThumbTo(event->position().x()); }

}  // namespace vireloom
