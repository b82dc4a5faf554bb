#pragma once
#include "Framework/CollectionViewCell.h"
#include "Views/Onboarding/OnboardingCoverTable.h"

class QLabel;

namespace vireloom {

class ImageView;

// One cover of a strip: the cover picture with the title and the author over it.
class OnboardingThumbCell : public CollectionViewCell {
    Q_OBJECT
public:
    explicit OnboardingThumbCell(QWidget* parent = nullptr);
    ImageView* thumbImageView() const { return thumbImageView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* authorLabel() const { return authorLabel_; }
    void configureThumbCell(const thumbOnboardingModel& model);

private:
    ImageView* thumbImageView_;
    QLabel* titleLabel_;
    QLabel* authorLabel_;
};

}  // namespace vireloom
