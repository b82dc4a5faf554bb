#pragma once
#include "Bases/BaseCollectionViewCell.h"

class QLabel;

namespace vireloom {

class ImageView;

// The shelf's first item: "Add book" over a sample cover; it takes no data.
class AddBookCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit AddBookCell(QWidget* parent = nullptr);

    ImageView* bgSeletedView() const { return bgSeletedView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    ImageView* iconImage() const { return iconImage_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageView* bgSeletedView_;
    QLabel* titleLabel_;
    ImageView* iconImage_;
};

}  // namespace vireloom
