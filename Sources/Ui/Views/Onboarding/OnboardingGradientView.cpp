/*
 * Paints a downward fade from transparent cream to solid cream, but only after buildGradient has
 * been called, in a widget that lets mouse events pass through.
 */
#include "OnboardingGradientView.h"

#include <QLinearGradient>
#include <QPainter>

#include "Extensions/Palette.h"

namespace vireloom {

OnboardingGradientView::OnboardingGradientView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OnboardingGradientView::buildGradient() {
    built_ = true;
    update();
}

void OnboardingGradientView::paintEvent(QPaintEvent*) {
    if (!built_) return;
    QPainter painter(this);
    QLinearGradient gradient(QPointF(width(), 0), QPointF(width(), height()));
    // Both end points share one x coordinate, so the gradient runs straight down.
    gradient.setColorAt(0, withAlpha(colorCream(), 0));
    gradient.setColorAt(0.72, colorCream());
    gradient.setColorAt(0.99, colorCream());
    painter.fillRect(rect(), gradient);
}

}  // namespace vireloom
