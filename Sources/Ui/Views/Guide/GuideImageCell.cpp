/*
 * Fills the cell with one image view, pinned to all four edges, that scales its picture to fit
 * without cropping.
 */
#include "GuideImageCell.h"

#include "Components/Others/ImageView.h"
#include "Framework/Anchors.h"

namespace vireloom {

GuideImageCell::GuideImageCell(QWidget* parent) : BaseCollectionViewCell(parent), imageView_(new ImageView(this)) {
    imageView_->setContentMode(ImageView::ContentMode::aspectFit);
    Anchors(imageView_).edges(this);
}

}  // namespace vireloom
