#pragma once
#include <QPointer>

#include "OnboardingBaseViewController.h"
#include "Views/Onboarding/OnboardingV1SecondCell.h"

namespace vireloom {

// The first onboarding design (chosen when the remote onboarding string is "onboarding_v1"): its
// second page shows the gliding cover strips instead of a picture.
class OnboardingV1ViewController : public OnboardingBaseViewController {
    Q_OBJECT
public:
    OnboardingV1ViewController();

protected:
    void viewDidLayoutSubviews() override;
    void registerPageCells(CollectionView& view) override;
    CollectionViewCell* pageCell(CollectionView& view, int index) override;

private:
    QPointer<OnboardingV1SecondCell> stripsCell_;
};

}  // namespace vireloom
