#include "OnboardingV1MainCell.h"

#include "Platform/Anchors.h"
#include "Views/Components/Others/ImageView.h"

namespace vireloom {

OnboardingV1MainCell::OnboardingV1MainCell(QWidget* parent) : CollectionViewCell(parent), thumbImageView_(new ImageView(this)) {
    thumbImageView_->setContentMode(ImageView::ContentMode::aspectFill);
    Anchors(thumbImageView_).edges(this);
}

}  // namespace vireloom
