/*
 * Draws a view turned about its own centre. draw takes the view as a picture in device coordinates
 * and turns it with the same centred transform that boundingRectFor uses, so the repainted area
 * covers the turned corners.
 */
#include "RotationEffect.h"

#include <QPainter>
#include <QtMath>

namespace vireloom {

RotationEffect::RotationEffect(double radians, QObject* parent) : QGraphicsEffect(parent), radians_(radians) {}

QTransform RotationEffect::turn(const QRectF& area) const {
    QTransform t;
    t.translate(area.center().x(), area.center().y());
    t.rotateRadians(radians_);
    t.translate(-area.center().x(), -area.center().y());
    return t;
}

QRectF RotationEffect::boundingRectFor(const QRectF& rect) const { return turn(rect).mapRect(rect); }

void RotationEffect::draw(QPainter* painter) {
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (picture.isNull()) return;
    const QRectF area(QPointF(offset), picture.deviceIndependentSize());
    painter->save();
    // setWorldTransform replaces the painter's transform instead of adding to it, so the turn
    // applies in the device coordinates that the pixmap's offset is given in.
    painter->setWorldTransform(turn(area));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(area.topLeft(), picture);
    painter->restore();
}

}  // namespace vireloom
