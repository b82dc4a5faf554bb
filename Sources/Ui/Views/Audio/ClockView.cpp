/*
 * Draws a countdown as a grey ring with a black arc for the remaining fraction, with the formatted
 * remaining time centred over it. It reads the shared CountdownManager once at construction, then
 * installs itself as that manager's onTick and onFinish, replacing whatever was set before; a
 * QPointer guard makes calls after destruction do nothing.
 */
#include "ClockView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "Extensions/AppFonts.h"
#include "Services/CountdownManager.h"

namespace vireloom {

namespace {
constexpr double kLineWidth = 12;
const QColor kTrack(170, 170, 170);  // the platform's light grey
}  // namespace

ClockView::ClockView(QWidget* parent) : QWidget(parent), timeLabel_(new QLabel(this)) {
    timeLabel_->setFont(appFont(32, FontStyle::Bold));
    timeLabel_->setAlignment(Qt::AlignCenter);
    timeLabel_->setTextFormat(Qt::PlainText);
    auto& countdown = CountdownManager::shared();
    updateClock(countdown.remainingTime, countdown.totalTime);
    bindCountdown();
}

void ClockView::bindCountdown() {
    QPointer<ClockView> self(this);
    auto& countdown = CountdownManager::shared();
    countdown.onTick = [self](double remaining, double total) {
        if (self) self->updateClock(remaining, total);
    };
    countdown.onFinish = [self] {
        if (self && self->finishCountingAction) self->finishCountingAction();
    };
}

void ClockView::setProgressStrokeEnd(double end) {
    // Clamped to 0..1, so a remaining time above the total still draws at most a full ring.
    strokeEnd_ = std::clamp(end, 0.0, 1.0);
    update();
}

void ClockView::updateClock(double remaining, double total) {
    // A zero duration has nothing left to show: the ring is empty, as the label's 0:00:00 says.
    setProgressStrokeEnd(total > 0 ? remaining / total : 0.0);
    timeLabel_->setText(QString::fromStdString(CountdownManager::format(remaining)));
}

void ClockView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    timeLabel_->setGeometry(rect());
}

void ClockView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The ring is inset by the full line width from the smaller side: a 40-wide view gives radius
    // 20 - 12 = 8, and any side of 24 or less draws nothing.
    const double radius = std::min(width(), height()) * 0.5 - kLineWidth;
    if (radius <= 0) return;
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QRectF ring(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    QPen pen(kTrack, kLineWidth, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    painter.drawEllipse(ring);
    // An empty fraction draws only the grey track.
    if (strokeEnd_ <= 0) return;
    pen.setColor(Qt::black);
    painter.setPen(pen);
    // Qt counts angles anticlockwise from three o'clock in 1/16 degrees: start at the top, go clockwise.
    painter.drawArc(ring, 90 * 16, -static_cast<int>(std::lround(strokeEnd_ * 360 * 16)));
}

}  // namespace vireloom
