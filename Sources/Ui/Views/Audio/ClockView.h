#pragma once
#include <QWidget>
#include <functional>

class QLabel;

namespace vireloom {

// The sleep timer's ring: a grey track and a black arc of the remaining part running clockwise
// from the top, with the remaining time in the middle. The clock made last receives the ticks.
class ClockView : public QWidget {
    Q_OBJECT
public:
    explicit ClockView(QWidget* parent = nullptr);

    QLabel* timeLabel() const { return timeLabel_; }
    // 0 to 1: how much of the ring the arc covers.
    double progressStrokeEnd() const { return strokeEnd_; }
    void setProgressStrokeEnd(double end);
    std::function<void()> finishCountingAction;

    void updateClock(double remaining, double total);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void bindCountdown();
    QLabel* timeLabel_;
    double strokeEnd_ = 1;
};

}  // namespace vireloom
