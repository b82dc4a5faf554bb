#pragma once
#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace vireloom {

class ImageView;

// The guided tours' dim layer: it darkens the whole screen, except, when asked, a hole around the
// spotlighted view, which then shows through in its own colours. The layer itself takes every tap
// (put the tour's own buttons and pointing hand on it, over what they point at); it only paints.
class SpotlightOverlay : public QWidget {
    Q_OBJECT
public:
    explicit SpotlightOverlay(QWidget* parent, const QColor& dim = tourDim());

    // The tours' dim: near-black at 80 %.
    static QColor tourDim();
    // A layer over the whole of `screen`, held to its edges; shown by `showOnTop`, once the tour's
    // own views are on it.
    static SpotlightOverlay* overScreen(QWidget* screen, const QColor& dim = tourDim());
    void showOnTop();
    // The tour's pointing hand on the layer, tinted so the line drawing shows on the dim. It takes
    // no tap; the tour places it.
    ImageView* addHand(const QColor& tint);

    // Follows `target` (a view under the layer, in the same screen) with `padding` around it and
    // round corners of `radius` (a circle or pill when half the hole's height or more).
    void spotlight(QWidget* target, int padding, double radius);
    // A fixed hole, in the layer's coordinates.
    void setHole(const QRect& hole, double radius);
    // Where the hole is now (empty: none).
    QRect hole() const;
    QColor dimColor() const { return dim_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor dim_;
    QPointer<QWidget> target_;
    int padding_ = 0;
    QRect fixedHole_;
    double radius_ = 0;
};

}  // namespace vireloom
