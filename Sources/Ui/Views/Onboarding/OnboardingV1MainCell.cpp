#include "OnboardingV1MainCell.h"

#include "Components/Others/ImageView.h"
#include "Framework/Anchors.h"

namespace vireloom {

OnboardingV1MainCell::OnboardingV1MainCell(QWidget* parent) : CollectionViewCell(parent), thumbImageView_(new ImageView(this)) {
    thumbImageView_->setContentMode(ImageView::ContentMode::aspectFill);
    Anchors(thumbImageView_).edges(this);
}

}  // namespace vireloom
