/*
 * Sizes the page picture so that its part above the covered foot fits in the cell. Both resizes
 * and foot changes rerun placePicture.
 */
#include "OnboardingV1MainCell.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "Components/Others/ImageView.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

namespace {
// The phone's screen the pictures are drawn for.
constexpr double kPictureHeight = 852;
}  // namespace

OnboardingV1MainCell::OnboardingV1MainCell(QWidget* parent) : CollectionViewCell(parent), thumbImageView_(new ImageView(this)) {
    thumbImageView_->setContentMode(ImageView::ContentMode::aspectFit);
}

void OnboardingV1MainCell::setCoveredFoot(double height) {
    if (coveredFoot_ == height) return;
    coveredFoot_ = height;
    placePicture();
}

void OnboardingV1MainCell::resizeEvent(QResizeEvent* event) {
    CollectionViewCell::resizeEvent(event);
    placePicture();
}

void OnboardingV1MainCell::placePicture() {
    const double design = scaled(kPictureHeight);
    const double shown = std::max(0.0, height() - coveredFoot_), drawn = design - coveredFoot_;
    // Factor k shrinks the picture, and its width with it, so the visible part keeps fitting. With
    // a design height of 852, a foot of 345 and a cell 700 high: shown is 355, drawn is 507, and k
    // ≈ 0.70. A taller cell clamps k to 1, and a foot at or above the design height leaves k at 1.
    const double k = drawn > 0 ? std::clamp(shown / drawn, 0.0, 1.0) : 1.0;
    const int w = static_cast<int>(std::lround(width() * k));
    thumbImageView_->setGeometry((width() - w) / 2, 0, w, static_cast<int>(std::lround(design * k)));
}

}  // namespace vireloom
