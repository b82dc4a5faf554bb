/*
 * Declares the chosen-noises card. The class is its own grid's data source. The owner sizes it
 * with preferredHeight and sets openListNoise.
 */
#pragma once
#include <QWidget>
#include <functional>
#include <vector>

#include "Framework/CollectionViewDataSource.h"
#include "Models/NoiseModel.h"
#include "Rx/Disposable.h"

class QLabel;
class QPushButton;

namespace vireloom {

class CollectionView;
class ImageView;

// The music screen's panel of chosen noises (two rows of five icons), or its empty state.
class SelectNoiseView : public QWidget, public CollectionViewDataSource {
    Q_OBJECT
public:
    explicit SelectNoiseView(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    QPushButton* moreButton() const { return moreButton_; }
    QWidget* emptyView() const { return emptyView_; }
    QLabel* emptyTitleLabel() const { return emptyTitleLabel_; }
    QLabel* emptySubtitleLabel() const { return emptySubtitleLabel_; }
    CollectionView* noiseCollectionView() const { return noiseCollectionView_; }
    const std::vector<NoiseModel>& noiseSelectedArr() const { return noiseSelectedArr_; }
    // Called on each throttled tap of More. When unset, a tap does nothing.
    std::function<void()> openListNoise;

    // The height its content asks for at the panel's width.
    int preferredHeight() const;

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The side of one square grid item, from the screen width rather than the widget width.
    static double itemSide();
    QLabel* titleLabel_;
    QPushButton* moreButton_;
    QWidget* emptyView_;
    ImageView* emptyImageView_;
    QLabel* emptyTitleLabel_;
    QLabel* emptySubtitleLabel_;
    CollectionView* noiseCollectionView_;
    // The last non-empty list received. Both data-source methods read it.
    std::vector<NoiseModel> noiseSelectedArr_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
