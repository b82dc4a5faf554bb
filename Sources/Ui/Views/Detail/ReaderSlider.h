#pragma once
#include <QColor>
#include <QWidget>
#include <functional>

#include "Extensions/ReaderTheme.h"

namespace vireloom {

// A continuous slider of real values: a filled track up to the thumb, an unfilled one after it.
// Setting the value reports nothing; moving the thumb reports every value.
class ReaderSlider : public QWidget {
    Q_OBJECT
public:
    ReaderSlider(float minimum, float maximum, QWidget* parent = nullptr);

    float value() const { return value_; }
    void setValue(float value);
    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }
    // What a drag does: the value at `x` is set and reported.
    void moveThumbTo(double x);

    std::function<void(float)> valueChanged;

    void setTrackColors(const QColor& filled, const QColor& unfilled);
    QColor filledColor() const { return filled_; }
    QColor unfilledColor() const { return unfilled_; }
    void setThumbColor(const QColor& color);
    // The track colours of a reader theme; the thumb keeps its colour.
    void applyReaderTheme(const ReaderTheme& theme);

    QSize sizeHint() const override { return {200, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double thumbRadius() const { return height() / 2.0 - 1; }
    float minimum_, maximum_, value_;
    QColor filled_, unfilled_, thumb_;
};

}  // namespace vireloom
