#pragma once
#include <QGraphicsEffect>

#include "Framework/AnimatedValue.h"

class QWidget;

namespace vireloom {

// A scale transform about a view's centre, for the spring-in of cards: the view draws smaller or
// larger without its layout changing. At scale 1 it draws the view untouched.
class ScaleEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // The effect of `view`, made and installed on first use.
    static ScaleEffect* of(QWidget* view);

    // Scales `view` from `from` to 1 over `seconds`; the effect leaves the view when it ends.
    static void animateIn(QWidget* view, double from, double seconds, AnimationCurve curve);

    double scale() const { return scale_.value(); }
    void setScale(double scale) { scale_.setValue(scale); }
    AnimatedValue& scaleValue() { return scale_; }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    explicit ScaleEffect(QWidget* view);
    AnimatedValue scale_{1};
};

}  // namespace vireloom
