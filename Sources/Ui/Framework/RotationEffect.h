#pragma once
#include <QGraphicsEffect>

namespace vireloom {

// Draws a view turned by a fixed angle about its centre (clockwise on screen for positive
// angles); touches and layout keep the unturned frame.
class RotationEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    RotationEffect(double radians, QObject* parent = nullptr);
    double radians() const { return radians_; }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    QTransform turn(const QRectF& area) const;
    double radians_;
};

}  // namespace vireloom
