/*
 * A dim layer that paints its whole rect in the dim colour except for a rounded hole. The hole
 * either follows a target widget (spotlight) or is a fixed rect (setHole). hole() recomputes it at
 * each paint, so a moving target shows its new place at the next repaint. overScreen makes a layer
 * the size of a screen and anchors it there; showOnTop then shows it above its siblings.
 */
#include "SpotlightOverlay.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "Components/Others/ImageView.h"
#include "Extensions/Palette.h"
#include "Framework/Anchors.h"
#include "Framework/Window.h"

namespace vireloom {

SpotlightOverlay::SpotlightOverlay(QWidget* parent, const QColor& dim) : QWidget(parent), dim_(dim) {
    setAutoFillBackground(false);
    // No system background is filled, so only paintEvent's dim path is drawn and the hole leaves
    // what lies beneath visible.
    setAttribute(Qt::WA_NoSystemBackground);
    Window::markStatusBarDim(this, dim_);
}

QColor SpotlightOverlay::tourDim() { return withAlpha(colorNearBlack(), 0.8); }

SpotlightOverlay* SpotlightOverlay::overScreen(QWidget* screen, const QColor& dim) {
    auto* overlay = new SpotlightOverlay(screen, dim);
    // The anchors keep the layer on the screen's edges as the screen resizes.
    Anchors(overlay).edges(screen);
    // Over what the window shows of a screen whose page scrolls.
    overlay->setGeometry(screen->rect());
    return overlay;
}

void SpotlightOverlay::showOnTop() {
    show();
    raise();
}

ImageView* SpotlightOverlay::addHand(const QColor& tint) {
    auto* hand = new ImageView(this);
    hand->setObjectName("guideHand");
    hand->setImageNamed("ic_hand");
    hand->setContentMode(ImageView::ContentMode::aspectFit);
    hand->setTintColor(tint);
    hand->setAttribute(Qt::WA_TransparentForMouseEvents);
    return hand;
}

void SpotlightOverlay::spotlight(QWidget* target, int padding, double radius) {
    target_ = target;
    padding_ = padding;
    radius_ = radius;
    // Clearing the fixed hole means that once the target is hidden or destroyed, hole() returns an
    // empty rect and the whole screen is dimmed.
    fixedHole_ = {};
    update();
}

void SpotlightOverlay::setHole(const QRect& hole, double radius) {
    // Without a target, hole() returns fixedHole_.
    target_ = nullptr;
    fixedHole_ = hole;
    radius_ = radius;
    update();
}

QRect SpotlightOverlay::hole() const {
    // The QPointer becomes null when the target is destroyed, which falls back to the fixed hole
    // here.
    if (!target_ || !target_->isVisible()) return fixedHole_;
    const QRect r(target_->mapTo(window(), QPoint(0, 0)), target_->size());
    // Mapped through the window so the target need not be a sibling. The padding grows each side:
    // a 100x40 target with padding 8 gives a 116x56 hole.
    return QRect(mapFrom(window(), r.topLeft()), r.size()).adjusted(-padding_, -padding_, padding_, padding_);
}

void SpotlightOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath dimmed;
    dimmed.addRect(rect());
    const QRect h = hole();
    if (!h.isEmpty()) {
        QPainterPath cut;
        // The radius is capped at half the hole's shorter side, so a large radius gives a circle
        // or pill.
        const double r = std::min(radius_, std::min(h.width(), h.height()) / 2.0);
        cut.addRoundedRect(QRectF(h), r, r);
        // The subtracted path leaves the hole unpainted.
        dimmed = dimmed.subtracted(cut);
    }
    painter.fillPath(dimmed, dim_);
}

}  // namespace vireloom
