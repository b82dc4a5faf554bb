#pragma once
#include <QAbstractButton>

class QLabel;

namespace vireloom {

class ImageView;

// The pill that shows one summary choice with an "ic_open" mark at its end; its owner sets the text.
class SelectButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SelectButton(QWidget* parent = nullptr);

    QLabel* textLabel() const { return textLabel_; }
    ImageView* iconImage() const { return iconImage_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* textLabel_;
    ImageView* iconImage_;
};

}  // namespace vireloom
