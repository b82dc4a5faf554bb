#pragma once
#include <QColor>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace vireloom {

// The guided tour's dim layer: it darkens the whole screen except a hole around the spotlighted
// view, which shows through in its own colours. The layer itself takes every tap (put the tour's
// own buttons on it, over the hole); it only paints.
class SpotlightOverlay : public QWidget {
    Q_OBJECT
public:
    explicit SpotlightOverlay(QWidget* parent, const QColor& dim);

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
