#pragma once
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

class QLabel;
class QPushButton;

namespace vireloom {

// The "Time" row of the music screen, with a button that shows the chosen duration.
class SelectTimeView : public QWidget {
    Q_OBJECT
public:
    explicit SelectTimeView(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    QPushButton* selectButton() const { return selectButton_; }
    std::function<void()> onTapSelectButton;

    // The button's title: two spaces, the duration as h:mm:ss, two spaces.
    void setTimeTitle(double seconds);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    QLabel* titleLabel_;
    QPushButton* selectButton_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
