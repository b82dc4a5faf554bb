#include "ScaleEffect.h"

#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "Framework/FrozenBackdrop.h"

namespace vireloom {

ScaleEffect::ScaleEffect(QWidget* view) : QGraphicsEffect(view) {
    scale_.onChange([this](double) {
        updateBoundingRect();
        update();
    });
}

ScaleEffect::~ScaleEffect() { thawLayer(); }

void ScaleEffect::thawLayer() {
    if (frozenLayer_) FrozenBackdrop::thaw(frozenLayer_);
    frozenLayer_ = nullptr;
}

ScaleEffect* ScaleEffect::of(QWidget* view) {
    if (auto* existing = qobject_cast<ScaleEffect*>(view->graphicsEffect())) return existing;
    auto* effect = new ScaleEffect(view);
    view->setGraphicsEffect(effect);  // the view owns it from here
    return effect;
}

void ScaleEffect::animateIn(QWidget* view, double from, double seconds, AnimationCurve curve) {
    ScaleEffect* effect = of(view);
    effect->setScale(from);
    QPointer<QWidget> target(view);
    if (!effect->frozenLayer_ && view->parentWidget()) {
        effect->frozenLayer_ = view->parentWidget();
        FrozenBackdrop::freeze(effect->frozenLayer_);
    }
    effect->scale_.animateTo(1, seconds, curve, [target, effect](bool finished) {
        if (!finished || !target || target->graphicsEffect() != effect) return;
        // At rest the view draws itself directly again, over what lies below its layer, live again.
        effect->thawLayer();
        target->setGraphicsEffect(nullptr);
    });
}

QRectF ScaleEffect::boundingRectFor(const QRectF& rect) const {
    // A spring overshoots; leave room for it on every side.
    const double s = std::max(1.0, scale_.value());
    const QPointF c = rect.center();
    return QRectF(c.x() - rect.width() * s / 2, c.y() - rect.height() * s / 2, rect.width() * s, rect.height() * s);
}

void ScaleEffect::draw(QPainter* painter) {
    const double s = scale_.value();
    if (s == 1) {
        drawSource(painter);
        return;
    }
    // Drawn as a picture of the view, as Qt's own effects do, scaled about its centre.
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull()) return;
    const QRectF area(QPointF(offset), picture.deviceIndependentSize());
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->translate(area.center());
    painter->scale(s, s);
    painter->translate(-area.center());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(area.topLeft(), picture);
    painter->restore();
}

}  // namespace vireloom
