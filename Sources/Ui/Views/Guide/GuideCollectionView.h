#pragma once
#include <QStringList>

#include "Components/Others/RoundedView.h"
#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"

class QLabel;

namespace vireloom {

class CollectionView;
class PageControl;

// The guide's last step card: two pictures side by side that a swipe pages through, with a page
// control that follows once the swipe has come to rest.
class GuideCollectionView : public RoundedView, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit GuideCollectionView(QWidget* parent = nullptr);
    ~GuideCollectionView() override;

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }
    CollectionView* imageCollectionView() const { return imageCollectionView_; }
    PageControl* pageControlView() const { return pageControlView_; }
    const QStringList& imageArr() const { return imageArr_; }

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didEndScrolling(CollectionView& view) override;

    static constexpr int pagerHeight = 412;

private:
    void styling();
    void layout();

    QLabel* titleLabel_;
    QLabel* subtitleLabel_;
    CollectionView* imageCollectionView_;
    PageControl* pageControlView_;
    QStringList imageArr_{"image_guide_7", "image_guide_7_1"};
};

}  // namespace vireloom
