/*
 * Fills a grid with the noise catalogue, which is loaded once when the view is built, and acts as
 * the collection view's own data source and delegate. Each cell takes its selected look from
 * isChosen when it is built, and from highlightNoise or unhighlightNoise after that. Taps and a
 * cell's remove button are passed on through the two action callbacks.
 */
#include "SoundView.h"

#include <QLabel>

#include "Components/Others/ImageView.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Platform/ScreenMetrics.h"
#include "Services/NoiseCatalogue.h"
#include "Views/Audio/NoiseCell.h"

namespace vireloom {

SoundView::SoundView(QWidget* parent) : QWidget(parent), noiseArray_(noiseCatalogue()) {
    auto layout = std::make_shared<FlowLayout>();
    // Fits three cells to a row: the width, less the two 16 insets and 24 for gaps, is split three
    // ways. On a 390 wide screen, (390 - 56) / 3 ≈ 111.3, and 3 × 111.3 + 2 × 10 + 32 = 386 fits.
    layout->setItemSize(QSizeF((ScreenMetrics::size().width - 32 - 24) / 3.0, 94));
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    layout->setSectionInset(QMarginsF(16, 16, 16, 16));
    noiseCollectionView_ = new CollectionView(layout, this);
    noiseCollectionView_->registerCell<NoiseCell>("NoiseCell");
    noiseCollectionView_->setDataSource(this);
    noiseCollectionView_->setDelegate(this);
}

void SoundView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    noiseCollectionView_->setGeometry(rect());
}

int SoundView::numberOfItems(CollectionView&) { return static_cast<int>(noiseArray_.size()); }

CollectionViewCell* SoundView::cellForItem(CollectionView& view, int index) {
    auto* cell = view.dequeueReusableCell<NoiseCell>("NoiseCell", index);
    const NoiseModel noise = noiseArray_[index];
    cell->titleLabel()->setText(QString::fromStdString(noise.nameNoise));
    cell->iconImageView()->setImageNamed(QString::fromStdString(noise.icon));
    // When no isChosen is set, every cell starts unselected.
    cell->setNoiseSelected(isChosen && isChosen(noise));
    // The noise is captured by value, so the callback still names this sound after the cell is
    // reused.
    cell->removeAction = [this, noise] {
        if (removeItemAction) removeItemAction(noise);
    };
    return cell;
}

void SoundView::didSelectItem(CollectionView&, int index) {
    if (onPlayItemAction && index >= 0 && index < static_cast<int>(noiseArray_.size())) onPlayItemAction(noiseArray_[index]);
}

void SoundView::setLook(const NoiseModel& noise, bool selected) {
    for (std::size_t i = 0; i < noiseArray_.size(); ++i) {
        // Matches by id and changes only the first match. A cell that the collection view doesn't
        // return as a NoiseCell is left alone.
        if (noiseArray_[i].idNoise != noise.idNoise) continue;
        if (auto* cell = dynamic_cast<NoiseCell*>(noiseCollectionView_->cellForItem(static_cast<int>(i))))
            cell->setNoiseSelected(selected);
        return;
    }
}

void SoundView::highlightNoise(const NoiseModel& noise) { setLook(noise, true); }
void SoundView::unhighlightNoise(const NoiseModel& noise) { setLook(noise, false); }

}  // namespace vireloom
