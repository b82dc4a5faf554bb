#pragma once
#include <QColor>
#include <QWidget>

#include "Rx/Disposable.h"

namespace vireloom {

// A spinning ring of fading lines: twelve spokes, the brightest one stepping round once a second
// on the main scheduler.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Style { medium, large };
    explicit ActivityIndicator(Style style = Style::medium, QWidget* parent = nullptr);
    ~ActivityIndicator() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    // The spoke drawn brightest now (0..11).
    int phase() const { return phase_; }

    QSize sizeHint() const override;

    static constexpr int spokes = 12;
    static constexpr double secondsPerTurn = 1.0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void step();
    void resume();  // ticks on unless already ticking
    Style style_;
    QColor color_{0x8e, 0x8e, 0x93};
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    int phase_ = 0;
    Disposable timer_;
};

}  // namespace vireloom
