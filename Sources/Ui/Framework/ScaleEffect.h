#pragma once
#include <QGraphicsEffect>
#include <QPointer>
#include <QWidget>

#include "Framework/AnimatedValue.h"

namespace vireloom {

// A scale transform about a view's centre, for the spring-in of cards: the view draws smaller or
// larger without its layout changing. At scale 1 it draws the view untouched.
class ScaleEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // The effect of `view`, made and installed on first use.
    static ScaleEffect* of(QWidget* view);

    // Scales `view` from `from` to 1 over `seconds`; the effect leaves the view when it ends. Each frame
    // repaints the view's parent whole (a layer with its dim, for a card): for the spring's frames what
    // lies below that layer is drawn from a picture (FrozenBackdrop).
    static void animateIn(QWidget* view, double from, double seconds, AnimationCurve curve);
    ~ScaleEffect() override;

    double scale() const { return scale_.value(); }
    void setScale(double scale) { scale_.setValue(scale); }
    AnimatedValue& scaleValue() { return scale_; }

protected:
    QRectF boundingRectFor(const QRectF& rect) const override;
    void draw(QPainter* painter) override;

private:
    explicit ScaleEffect(QWidget* view);
    void thawLayer();
    AnimatedValue scale_{1};
    QPointer<QWidget> frozenLayer_;
};

}  // namespace vireloom
