#pragma once
#include "Framework/CollectionViewCell.h"

class QResizeEvent;

namespace vireloom {

class ImageView;

// A picture page of onboarding: one picture of the phone's whole screen, its foot under the page's
// panel. A page shorter than the phone's shows the picture whole, scaled down so that the part above
// the panel still shows above it.
class OnboardingV1MainCell : public CollectionViewCell {
    Q_OBJECT
public:
    explicit OnboardingV1MainCell(QWidget* parent = nullptr);
    ImageView* thumbImageView() const { return thumbImageView_; }
    // The height of the panel over the page's foot.
    void setCoveredFoot(double height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePicture();
    ImageView* thumbImageView_;
    double coveredFoot_ = 0;
};

}  // namespace vireloom
