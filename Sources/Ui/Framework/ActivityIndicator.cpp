/*
 * A busy indicator of spinning spokes, driven by one scheduled step at a time on the main
 * scheduler. startAnimating and showEvent call resume(), which schedules a step only while
 * animating and only when no step is pending. Each step advances the phase, repaints and schedules
 * the next step. Steps stop while the widget is hidden, and showEvent starts them again.
 */
#include "ActivityIndicator.h"

#include <QPainter>
#include <QPen>
#include <cmath>

#include "Rx/SharedSchedulers.h"

namespace vireloom {

ActivityIndicator::ActivityIndicator(Style style, QWidget* parent) : QWidget(parent), style_(style) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

// The scheduled step captures this, so it has to be cancelled before the widget goes away.
ActivityIndicator::~ActivityIndicator() { timer_.dispose(); }

QSize ActivityIndicator::sizeHint() const { return style_ == Style::large ? QSize(37, 37) : QSize(20, 20); }

void ActivityIndicator::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    if (!animating_) setVisible(!hides);
}

void ActivityIndicator::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ActivityIndicator::startAnimating() {
    if (animating_) return;
    animating_ = true;
    timer_.dispose();
    show();
    resume();
}

void ActivityIndicator::resume() {
    if (!animating_ || !timer_.isDisposed()) return;
    timer_ = sharedSchedulers().main->scheduleAfter(secondsPerTurn / spokes, [this] { step(); });
}

void ActivityIndicator::step() {
    // Disposing first marks the timer as done, which resume() needs to see before it schedules the
    // next step.
    timer_.dispose();
    // Off screen (hidden, or its screen hidden) it rests; shown again, it turns on.
    if (!animating_ || !isVisible()) return;
    phase_ = (phase_ + 1) % spokes;
    update();
    resume();
}

void ActivityIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    resume();
}

void ActivityIndicator::stopAnimating() {
    animating_ = false;
    timer_.dispose();
    if (hidesWhenStopped_) hide();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double outer = side / 2, inner = outer * 0.45;
    // At the large size hint of 37 px the spokes are 37/12 ≈ 3.1 px thick; a side under 18 px uses
    // the 1.5 px floor.
    const double thickness = std::max(1.5, side / 12);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the phase is solid; those behind it fade out.
        const int behind = (phase_ - i + spokes) % spokes;
        QColor c = color_;
        // Alpha falls evenly with the distance behind the phase but never below 0.15, so every
        // spoke stays faintly visible.
        c.setAlphaF(static_cast<float>(std::max(0.15, 1.0 - behind / static_cast<double>(spokes))));
        QPen pen(c, thickness, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // Subtracting a quarter turn puts spoke 0 at the top. The outer end is pulled in by half
        // the thickness so that the round cap stays inside the widget.
        const double a = 2 * M_PI * i / spokes - M_PI / 2;
        p.drawLine(QPointF(std::cos(a) * inner, std::sin(a) * inner),
                   QPointF(std::cos(a) * (outer - thickness / 2), std::sin(a) * (outer - thickness / 2)));
    }
}

}  // namespace vireloom
