#pragma once
#include "Bases/BaseCollectionViewCell.h"
#include "Framework/AnimatedValue.h"

namespace vireloom {

class ImageView;
class RoundedView;

// One icon preview of the chooser. Selected: a dark ring and the preview drawn 5 inside it.
class LogoCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit LogoCell(QWidget* parent = nullptr);

    ImageView* iconApp() const { return iconApp_; }
    RoundedView* contentView() const { return contentView_; }
    // The preview's current inset from the cell's edges.
    double iconInset() const { return inset_.value(); }

protected:
    void selectionChanged(bool selected) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyLogoSelection(bool selected);
    void placeIcon();

    RoundedView* contentView_;
    ImageView* iconApp_;
    AnimatedValue inset_{0};
};

}  // namespace vireloom
