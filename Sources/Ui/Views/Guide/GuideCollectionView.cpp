/*
 * Shows the guide's seventh step card: a horizontally paging strip of the two pictures in
 * imageArr_, with one dot per picture below it. The card is its strip's data source and delegate.
 * numberOfItems and cellForItem serve pictures from imageArr_, and didEndScrolling turns the
 * offset at rest into the current dot. styling registers the cell and attaches source and
 * delegate, and layout then calls reloadData, so the strip is filled only once it is wired.
 */
#include "GuideCollectionView.h"

#include <QBoxLayout>
#include <QLabel>
#include <cmath>

#include "Components/Others/ImageView.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Framework/PageControl.h"
#include "Views/Guide/GuideImageCell.h"
#include "Views/Guide/GuideView.h"

namespace vireloom {

namespace {
const QString kCell = "GuideImageCell";
}  // namespace

GuideCollectionView::GuideCollectionView(QWidget* parent)
    : RoundedView(parent), titleLabel_(new QLabel(this)), subtitleLabel_(new QLabel(this)) {
    // Items are 350 wide and as tall as the strip, with no spacing either way, so the pictures sit
    // edge to edge.
    auto flow = std::make_shared<FlowLayout>();
    flow->setScrollDirection(ScrollDirection::horizontal);
    flow->setItemSize(QSizeF(350, pagerHeight));
    flow->setMinimumLineSpacing(0);
    flow->setMinimumInteritemSpacing(0);
    imageCollectionView_ = new CollectionView(flow, this);
    pageControlView_ = new PageControl(this);
    styling();
    layout();
}

// The strip is a child widget and is destroyed after this body runs. Clearing its pointers first
// leaves it nothing that refers back to the card while the card is being torn down.
GuideCollectionView::~GuideCollectionView() {
    imageCollectionView_->setDataSource(nullptr);
    imageCollectionView_->setDelegate(nullptr);
}

void GuideCollectionView::styling() {
    styleGuideCard(this, titleLabel_, subtitleLabel_);
    titleLabel_->setText("7. View the results");
    subtitleLabel_->setText("Swipe horizontally to switch between reading and listening.");
    imageCollectionView_->registerCell<GuideImageCell>(kCell);
    imageCollectionView_->setDataSource(this);
    imageCollectionView_->setDelegate(this);
    imageCollectionView_->setPagingEnabled(true);
    setCornerRadius(imageCollectionView_, 14);
    // imageArr_ is filled by its member initializer before the constructor body runs, so the page
    // count here is 2.
    pageControlView_->setNumberOfPages(static_cast<int>(imageArr_.size()));
    pageControlView_->setPageIndicatorTintColor(colorSilver());
    pageControlView_->setCurrentPageIndicatorTintColor(colorNearBlack());
}

void GuideCollectionView::layout() {
    QVBoxLayout* column = makeGuideCardColumn(this, titleLabel_, subtitleLabel_);
    imageCollectionView_->setFixedHeight(pagerHeight);
    column->addWidget(imageCollectionView_);
    column->addSpacing(10);
    pageControlView_->setFixedSize(80, 24);
    column->addWidget(pageControlView_, 0, Qt::AlignHCenter);
    imageCollectionView_->reloadData();
}

int GuideCollectionView::numberOfItems(CollectionView&) { return static_cast<int>(imageArr_.size()); }

CollectionViewCell* GuideCollectionView::cellForItem(CollectionView& view, int index) {
    auto* cell = view.dequeueReusableCell<GuideImageCell>(kCell, index);
    // QStringList::value gives an empty string for an index outside the list instead of failing.
    cell->imageView()->setImageNamed(imageArr_.value(index));
    return cell;
}

void GuideCollectionView::didEndScrolling(CollectionView& view) {
    // Each way the pager comes to rest (a drag, a flick, a wheel step's page turn) moves the dot.
    if (&view != imageCollectionView_ || view.width() <= 0) return;
    // Rounds the offset divided by the page width to the nearest page. An offset of 300 in a
    // 350-wide strip gives 0.857, which rounds to page 1. The guard above skips other views and a
    // zero width, which would divide by zero.
    pageControlView_->setCurrentPage(static_cast<int>(std::lround(view.contentOffset().x() / view.width())));
}

}  // namespace vireloom
