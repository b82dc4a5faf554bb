#pragma once
#include "Framework/CollectionViewCell.h"

namespace vireloom {

class ImageView;

// A picture page of onboarding: one picture filling the page.
class OnboardingV1MainCell : public CollectionViewCell {
    Q_OBJECT
public:
    explicit OnboardingV1MainCell(QWidget* parent = nullptr);
    ImageView* thumbImageView() const { return thumbImageView_; }

private:
    ImageView* thumbImageView_;
};

}  // namespace vireloom
