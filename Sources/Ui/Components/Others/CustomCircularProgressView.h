#pragma once
#include <QColor>
#include <QPointer>
#include <QWidget>

#include "Framework/AnimatedValue.h"

class QLabel;

namespace vireloom {

class CircularProgressDelegate;

// A ring that fills clockwise from twelve o'clock, with the percentage in its middle. Its geometry
// is taken once from the size it is created with (radius = width / 2 − 10, stroke 12 × s).
class CustomCircularProgressView : public QWidget {
    Q_OBJECT
public:
    explicit CustomCircularProgressView(QSize size, QWidget* parent = nullptr);

    // Held weakly when the delegate is also a QObject; otherwise the owner clears it before it dies.
    void setDelegate(CircularProgressDelegate* delegate);
    CircularProgressDelegate* delegate() const;

    // Shows value (a fraction, clamped to 0…1) at once in the label; fills the ring at once, or over
    // 0.3 s from where it is now. The delegate hears `progressDidFinish` when a fill to 1 completes.
    void setProgress(bool animated, double value);

    QLabel* percentLabel() const { return percentLabel_; }
    // The drawn fill (0…1), as of now.
    double strokeEnd() const { return strokeEnd_.value(); }
    double radius() const { return radius_; }
    double lineWidth() const { return lineWidth_; }
    QPointF center() const { return center_; }

    QColor progressColor() const { return progressColor_; }
    QColor trackColor() const { return trackColor_; }
    void setProgressColor(const QColor& color);
    void setTrackColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void finish(const char* line);

    AnimatedValue strokeEnd_{0};
    QLabel* percentLabel_;
    CircularProgressDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsObject_ = false;
    QColor progressColor_ = Qt::black;
    QColor trackColor_ = QColor(0xAA, 0xAA, 0xAA);
    QPointF center_;
    double radius_ = 0;
    double lineWidth_ = 12;
};

}  // namespace vireloom
