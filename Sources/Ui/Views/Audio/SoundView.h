#pragma once
#include <QWidget>
#include <functional>
#include <vector>

#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Models/NoiseModel.h"

namespace vireloom {

class CollectionView;

// The white-noise screen's grid of the 21 catalogue sounds, three to a row.
class SoundView : public QWidget, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit SoundView(QWidget* parent = nullptr);

    CollectionView* noiseCollectionView() const { return noiseCollectionView_; }
    const std::vector<NoiseModel>& noiseArray() const { return noiseArray_; }
    std::function<void(const NoiseModel&)> onPlayItemAction;
    std::function<void(const NoiseModel&)> removeItemAction;
    // Whether a sound is among the screen's chosen ones (how a cell takes its look).
    std::function<bool(const NoiseModel&)> isChosen;

    void highlightNoise(const NoiseModel& noise);
    void unhighlightNoise(const NoiseModel& noise);

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLook(const NoiseModel& noise, bool selected);
    CollectionView* noiseCollectionView_;
    std::vector<NoiseModel> noiseArray_;
};

}  // namespace vireloom
