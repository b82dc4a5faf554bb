#pragma once
#include <array>
#include <memory>

#include "Framework/CollectionViewCell.h"
#include "Rx/Disposable.h"

namespace vireloom {

class CollectionAutoSrcollView;
class OnboardingViewModel;

// The first design's second page: four turned strips of covers, 1 and 3 gliding forwards, 2 and 4
// backwards, from one second after each layout pass until the screen stops them.
class OnboardingV1SecondCell : public CollectionViewCell {
    Q_OBJECT
public:
    explicit OnboardingV1SecondCell(QWidget* parent = nullptr);
    ~OnboardingV1SecondCell() override;

    CollectionAutoSrcollView* thumbCollection1View() const { return strips_[0]; }
    CollectionAutoSrcollView* thumbCollection2View() const { return strips_[1]; }
    CollectionAutoSrcollView* thumbCollection3View() const { return strips_[2]; }
    CollectionAutoSrcollView* thumbCollection4View() const { return strips_[3]; }

    // Starts all four strips.
    void startAutoScroll();
    // Stops all four strips where they are.
    void stopAllStrips();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<CollectionAutoSrcollView*, 4> strips_;
    std::shared_ptr<OnboardingViewModel> viewModel_;
    Disposable delayedStart_;
};

}  // namespace vireloom
