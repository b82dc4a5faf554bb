#pragma once
#include "Bases/BaseCollectionViewCell.h"

class QLabel;

namespace vireloom {

class ImageView;
class RoundedView;

// A picker row: a title, a check mark at the end and a separator along the bottom. The pickers set
// the title and decide whether the separator and the check mark show.
class OptionnalCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit OptionnalCell(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    RoundedView* lineView() const { return lineView_; }
    ImageView* iconSelectImageView() const { return iconSelectImageView_; }

private:
    QLabel* titleLabel_;
    RoundedView* lineView_;
    ImageView* iconSelectImageView_;
};

}  // namespace vireloom
