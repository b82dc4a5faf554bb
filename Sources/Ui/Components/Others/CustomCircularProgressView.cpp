/*
 * Draws a ring that fills clockwise, with a percentage label laid over the whole area. The fill
 * lives in an animated value whose every change triggers a repaint, so paintEvent draws whatever
 * fraction it holds at that moment. setProgress updates the label at once and either sets or
 * animates the fill. Reaching a full ring reports to the delegate and logs a line. The delegate is
 * tracked through a QPointer when it is a QObject, so a destroyed one reads as none.
 */
#include "CustomCircularProgressView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdio>

#include "Components/Others/CircularProgressDelegate.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "Platform/Console.h"

namespace vireloom {

CustomCircularProgressView::CustomCircularProgressView(QSize size, QWidget* parent)
    : QWidget(parent), percentLabel_(new QLabel(this)) {
    resize(size);
    center_ = QRectF(QPointF(), QSizeF(size)).center();
    // Fixed at construction: a 200-wide view gets a radius of 200 × 0.5 − 10 = 90, and later
    // resizes do not change it.
    radius_ = size.width() * 0.5 - 10;
    lineWidth_ = scaled(12);
    strokeEnd_.onChange([this](double) { update(); });

    setTextColor(percentLabel_, colorNearBlack());
    percentLabel_->setFont(appFont(20, FontStyle::Bold));
    percentLabel_->setAlignment(Qt::AlignCenter);
    percentLabel_->setGeometry(rect());
    // Starts the label at 0% and the ring empty.
    setProgress(false, 0);
}

void CustomCircularProgressView::setDelegate(CircularProgressDelegate* delegate) {
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsObject_ = delegateObject_ != nullptr;
}

CircularProgressDelegate* CustomCircularProgressView::delegate() const {
    // A QObject delegate that has since been destroyed leaves delegateObject_ null, so it is
    // treated as unset.
    if (delegateIsObject_ && !delegateObject_) return nullptr;
    return delegate_;
}

void CustomCircularProgressView::setProgressColor(const QColor& color) {
    progressColor_ = color;
    update();
}

void CustomCircularProgressView::setTrackColor(const QColor& color) {
    trackColor_ = color;
    update();
}

void CustomCircularProgressView::finish(const char* line) {
    if (auto* d = delegate()) d->progressDidFinish();
    Console::log(line);
}

void CustomCircularProgressView::setProgress(bool animated, double value) {
    value = std::clamp(value, 0.0, 1.0);
    char text[16];
    // Rounds to a whole percent: 0.456 gives "46%".
    std::snprintf(text, sizeof text, "%.0f%%", value * 100);
    percentLabel_->setText(QString::fromLatin1(text));
    if (animated) {
        // Runs on from the fill shown now; a newer call replaces this one, and only a completed fill
        // reports (an interrupted one has not reached its value).
        QPointer<CustomCircularProgressView> self(this);
        strokeEnd_.animateTo(value, 0.3, AnimationCurve::linear, [self, value](bool finished) {
            if (!self || !finished) return;
            if (value >= 1) self->finish("===> process 1");
        });
    } else {
        strokeEnd_.setValue(value);
        if (value == 1) {
            char line[48];
            std::snprintf(line, sizeof line, "===> process 2 %g", value);
            finish(line);
        }
    }
}

void CustomCircularProgressView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(center_.x() - radius_, center_.y() - radius_, 2 * radius_, 2 * radius_);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(trackColor_, lineWidth_, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(circle);
    const double fill = std::clamp(strokeEnd_.value(), 0.0, 1.0);
    if (fill <= 0) return;
    // Qt's angles run counter-clockwise from three o'clock in 1/16 degrees.
    painter.setPen(QPen(progressColor_, lineWidth_, Qt::SolidLine, Qt::RoundCap));
    // Starts at twelve o'clock (90°) and sweeps a negative, clockwise span; a fill of 0.25 gives
    // −1440, a quarter turn.
    painter.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(fill * 360 * 16)));
}

}  // namespace vireloom
