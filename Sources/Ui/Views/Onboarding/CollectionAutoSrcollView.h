#pragma once
#include <QWidget>
#include <climits>
#include <vector>

#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Rx/Disposable.h"
#include "Views/Onboarding/OnboardingCoverTable.h"

namespace vireloom {

class CollectionView;

// One strip of the onboarding covers: an endless column of the thirteen covers, turned by 15
// degrees, that a timer glides 2 points every 0.04 s forwards (covers move up) or backwards.
class CollectionAutoSrcollView : public QWidget, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit CollectionAutoSrcollView(QWidget* parent = nullptr);
    ~CollectionAutoSrcollView() override;

    CollectionView* thumbCollectionView() const { return thumbCollectionView_; }
    const std::vector<thumbOnboardingModel>& thumbList() const { return thumbList_; }
    bool isRunning() const { return running_; }

    // One step forwards (+2) or backwards (-2); the timer's actions.
    void scrollCollectionView();
    void scrollReverseCollectionView();
    // Runs the strip forwards or backwards; a strip never runs more than one timer.
    void startTimer(bool reverse);
    // Stops the strip where it is.
    void stopScroll();
    // Puts item `index` in the middle of the strip, without animation.
    void placeAtIndex();

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    // The turned picture of the strip is drawn again whenever the list moves.
    void didScroll(CollectionView& view) override;

    // The backward strips start here, with covers above them to move back into.
    static constexpr int index = 10000;
    // As endless as the collection's item type allows.
    static constexpr int itemCount = INT_MAX;
    static constexpr double stepInterval = 0.04;
    static constexpr double turnRadians = 0.2617993877991494;

private:
    void step(double dy);

    CollectionView* thumbCollectionView_;
    std::vector<thumbOnboardingModel> thumbList_;
    Disposable timer_;
    bool running_ = false;
};

}  // namespace vireloom
