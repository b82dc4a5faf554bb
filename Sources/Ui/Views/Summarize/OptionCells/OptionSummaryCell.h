#pragma once
#include "Bases/BaseCollectionViewCell.h"

class QLabel;

namespace vireloom {

class ImageView;
class RoundedView;

// A format pill: a check mark and a title on a rounded panel; the selected pill is dark.
class OptionSummaryCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit OptionSummaryCell(QWidget* parent = nullptr);

    RoundedView* contentView() const { return contentView_; }
    ImageView* selectView() const { return selectView_; }
    QLabel* titleLabel() const { return titleLabel_; }

protected:
    void selectionChanged(bool selected) override;

private:
    RoundedView* contentView_;
    ImageView* selectView_;
    QLabel* titleLabel_;
};

}  // namespace vireloom
