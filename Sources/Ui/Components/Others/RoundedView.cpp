/*
 * Paints a widget's background as a rounded rectangle, filled with a colour and optionally
 * stroked. The radius comes from the widget's cornerRadius. RoundedView does this in its
 * paintEvent; other controls call the static paintBackground for themselves. Each setter schedules
 * a repaint.
 */
#include "RoundedView.h"

#include <QPainter>
#include <QPainterPath>

#include "Extensions/ViewExtensions.h"

namespace vireloom {

RoundedView::RoundedView(QWidget* parent) : QWidget(parent) {}

void RoundedView::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void RoundedView::setBorder(double width, const QColor& color) {
    borderWidth_ = width;
    borderColor_ = color;
    update();
}

void RoundedView::paintBackground(QWidget* widget, const QColor& fill, double borderWidth, const QColor& border) {
    // Nothing is drawn when neither the fill nor the border would be visible.
    if (fill.alpha() == 0 && (borderWidth <= 0 || border.alpha() == 0)) return;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the border width so the stroke, centred on the path, stays inside the widget:
    // a 2 px border insets the rect by 1.
    const QRectF rect = QRectF(widget->rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    // The radius is capped at half the shorter side: a 100x40 rect asked for 30 gets 20, a pill.
    const double radius = std::min({cornerRadius(widget), rect.width() / 2, rect.height() / 2});
    QPainterPath path;
    path.addRoundedRect(rect, std::max(0.0, radius), std::max(0.0, radius));
    painter.fillPath(path, fill);
    if (borderWidth > 0) painter.strokePath(path, QPen(border, borderWidth));
}

void RoundedView::paintEvent(QPaintEvent*) { paintBackground(this, background_, borderWidth_, borderColor_); }

}  // namespace vireloom
