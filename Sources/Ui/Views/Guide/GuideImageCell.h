#pragma once
#include "Bases/BaseCollectionViewCell.h"

namespace vireloom {

class ImageView;

// One page of the guide's paged card: a picture fitted to the page.
class GuideImageCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    explicit GuideImageCell(QWidget* parent = nullptr);
    ImageView* imageView() const { return imageView_; }

private:
    ImageView* imageView_;
};

}  // namespace vireloom
