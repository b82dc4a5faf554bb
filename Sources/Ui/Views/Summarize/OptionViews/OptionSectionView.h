#pragma once
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

class QLabel;

namespace vireloom {

class RoundedView;
class SelectButton;

// A heading over a select button that shows the current choice. A tap on the button is handed to
// the sheet through `tapButtonAction`, which opens a picker. The length and tone sections are this
// view with their own heading.
class OptionSectionView : public QWidget {
    Q_OBJECT
public:
    OptionSectionView(const QString& heading, QWidget* parent);

    QLabel* titleLabel() const { return titleLabel_; }
    RoundedView* blockView() const { return blockView_; }
    SelectButton* selectButton() const { return selectButton_; }

    // Runs on the main scheduler for each tap that passes the 300 ms throttle.
    std::function<void()> tapButtonAction;

    QSize sizeHint() const override;

private:
    RoundedView* blockView_;
    QLabel* titleLabel_;
    SelectButton* selectButton_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
