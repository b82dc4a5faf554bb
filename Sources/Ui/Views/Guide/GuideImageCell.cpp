#include "GuideImageCell.h"

#include "Platform/Anchors.h"
#include "Views/Components/Others/ImageView.h"

namespace vireloom {

GuideImageCell::GuideImageCell(QWidget* parent) : BaseCollectionViewCell(parent), imageView_(new ImageView(this)) {
    imageView_->setContentMode(ImageView::ContentMode::aspectFit);
    Anchors(imageView_).edges(this);
}

}  // namespace vireloom
