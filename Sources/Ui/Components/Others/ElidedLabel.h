#pragma once
#include <QLabel>

namespace vireloom {

// A one-line plain-text label that ends with an ellipsis when its text is wider than the label;
// text() keeps the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    // What is drawn now.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vireloom
