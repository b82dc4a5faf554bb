#pragma once
#include <QWidget>

class QLabel;

namespace vireloom {

class RoundedView;

// One mark under the size slider: a short tick over its label.
class MeasuringScaleView : public QWidget {
    Q_OBJECT
public:
    explicit MeasuringScaleView(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return titleLabel_; }
    RoundedView* pointView() const { return pointView_; }
    void setColor(const QColor& color);

private:
    QLabel* titleLabel_;
    RoundedView* pointView_;
};

}  // namespace vireloom
