#include "OnboardingV1ViewController.h"

#include <QWidget>

#include "Framework/CollectionView.h"
#include "Framework/LayoutHelpers.h"
#include "Views/Onboarding/OnboardingGradientView.h"
#include "Views/Onboarding/OnboardingV1SecondCell.h"

namespace vireloom {

namespace {
const QString kStripsCell = "OnboardingV1SecondCell";
}  // namespace

OnboardingV1ViewController::OnboardingV1ViewController()
    : OnboardingBaseViewController(Design{"onboarding_v1", QColor(0x5B, 0x5B, 0x5B), QColor(Qt::black), 345, 41}) {}

void OnboardingV1ViewController::viewDidLayoutSubviews() {
    OnboardingBaseViewController::viewDidLayoutSubviews();
    if (gradientView()) gradientView()->buildGradient();
}

void OnboardingV1ViewController::registerPageCells(CollectionView& view) {
    OnboardingBaseViewController::registerPageCells(view);
    view.registerCell<OnboardingV1SecondCell>(kStripsCell);
}

CollectionViewCell* OnboardingV1ViewController::pageCell(CollectionView& view, int index) {
    if (index == 1) {
        stripsCell_ = dynamic_cast<OnboardingV1SecondCell*>(view.dequeueReusableCell(kStripsCell, index));
        return stripsCell_;
    }
    // Another page is being supplied: the strips stop now. The strips page is remembered, as a
    // slide that jumps straight to its end has already put it away when the next page arrives.
    auto* strips = dynamic_cast<OnboardingV1SecondCell*>(view.cellForItem(1));
    if (!strips) strips = stripsCell_;
    if (strips) strips->stopAllStrips();
    return pictureCell(view, index);
}

}  // namespace vireloom
