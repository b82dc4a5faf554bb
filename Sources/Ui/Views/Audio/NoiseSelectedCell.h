#pragma once
#include "Bases/BaseCollectionViewCell.h"

namespace vireloom {

class ImageView;

// One chosen noise in the music screen's panel: its icon in a black-ringed circle.
class NoiseSelectedCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit NoiseSelectedCell(QWidget* parent = nullptr);
    ImageView* iconImageView() const { return iconImageView_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageView* iconImageView_;
};

}  // namespace vireloom
