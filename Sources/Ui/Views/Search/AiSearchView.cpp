/*
 * Shows the shared search results in a grid of BookCells whose height is set from outside, because
 * the enclosing page does the scrolling. The constructor builds a vertical FlowLayout and a
 * non-scrolling CollectionView, with this view as data source and delegate, and subscribes on the
 * main scheduler to the model manager's result publisher. applyResults stores each list, reloads,
 * and sets collectionHeight_ from a probe layout or to a fixed empty height, which layoutGrid then
 * applies. Taps and load-more requests leave through the two std::function members.
 */
#include "AiSearchView.h"

#include <algorithm>
#include <cmath>

#include "BookCell.h"
#include "Components/Others/EmptyView.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Framework/LayoutHelpers.h"
#include "MyFooterView.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "ViewModels/BookCoverTable.h"
#include "ViewModels/SearchViewModel.h"

namespace vireloom {

namespace {
double screenWidth() { return scaled(393); }
}  // namespace

AiSearchView::AiSearchView(QWidget* parent)
    : QWidget(parent), viewModel_(SearchViewModel::shared()), layout_(std::make_shared<FlowLayout>()) {
    layout_->setScrollDirection(ScrollDirection::vertical);
    layout_->setMinimumLineSpacing(10);
    layout_->setMinimumInteritemSpacing(10);
    // There are two columns: 42 is the 16 + 16 content inset plus the 10 gap between items. If
    // scaled(393) is 393, each item is (393 − 42) / 2 = 175.5 wide and 293 high.
    layout_->setItemSize(QSizeF((screenWidth() - 42) / 2, 293));
    // 50 high, or as high as the button hangs (20 s above it, 40 s tall), so it is not cut off.
    layout_->setFooterReferenceSize(QSizeF(0, std::max(50.0, scaled(20) + scaled(40))));
    resultCollectionView_ = new CollectionView(layout_, this);
    resultCollectionView_->resize(static_cast<int>(screenWidth()), 0);
    resultCollectionView_->registerCell<BookCell>("BookCell");
    resultCollectionView_->setScrollEnabled(false);
    resultCollectionView_->setContentInset(QMarginsF(16, 0, 16, 0));
    // The footer is a child of the collection and hidden here. footerView hands out this same
    // instance on every call.
    footer_ = new MyFooterView(resultCollectionView_);
    footer_->hide();
    resultCollectionView_->setDataSource(this);
    resultCollectionView_->setDelegate(this);
    emptyView_ = new EmptyView(this);
    emptyView_->hide();

    // The lambda captures a raw this. The subscription lives in the member disposeBag_, so it ends
    // with the view.
    ModelManagerImpl::shared().searchResultPublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([this](const SearchResultList& books) { applyResults(books); })
        .disposed(disposeBag_);
}

double AiSearchView::contentHeight() const {
    // Measuring on a separate layout with the same settings leaves layout_, which the collection
    // uses, untouched.
    FlowLayout probe;
    probe.setScrollDirection(ScrollDirection::vertical);
    probe.setMinimumLineSpacing(layout_->minimumLineSpacing());
    probe.setMinimumInteritemSpacing(layout_->minimumInteritemSpacing());
    probe.setItemSize(layout_->itemSize());
    probe.setFooterReferenceSize(layout_->footerReferenceSize());
    // Before the first resize, width() is 0, so the reference width stands in.
    const int w = width() > 0 ? width() : static_cast<int>(screenWidth());
    // The probe gets the item count, the width with zero height, and the collection's 16-pixel
    // side insets, so the rows wrap exactly as in the grid.
    probe.prepare({static_cast<int>(results_.size()), QSizeF(w, 0), resultCollectionView_->contentInset()});
    return probe.contentSize().height();
}

void AiSearchView::applyResults(const SearchResultList& books) {
    results_ = books;
    if (!books.empty()) {
        emptyView_->hide();
        resultCollectionView_->reloadData();
        // The height is rounded up so a fractional content height, say 612.5, becomes 613 and the
        // last row or footer is not clipped.
        collectionHeight_ = static_cast<int>(std::ceil(contentHeight()));
    } else {
        emptyView_->show();
        // With no results, the grid takes a fixed scaled(450), so the page keeps room for the
        // empty view.
        collectionHeight_ = static_cast<int>(scaled(450));
    }
    layoutGrid();
}

void AiSearchView::reloadData() { resultCollectionView_->reloadData(); }

void AiSearchView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutGrid();
}

void AiSearchView::layoutGrid() {
    resultCollectionView_->setGeometry(0, 0, width(), collectionHeight_);
    emptyView_->setGeometry(rect());
    // The empty view covers the whole widget above the grid; only applyResults shows or hides it.
    emptyView_->raise();
}

int AiSearchView::numberOfItems(CollectionView&) { return static_cast<int>(results_.size()); }

CollectionViewCell* AiSearchView::cellForItem(CollectionView& view, int index) {
    auto* cell = view.dequeueReusableCell<BookCell>("BookCell", index);
    // The bound check leaves a cell for a stale index unfilled rather than reading past results_.
    if (index < static_cast<int>(results_.size())) {
        const auto& book = results_[index];
        cell->fill(QString::fromStdString(book.title), QString::fromStdString(book.author),
                   QString::fromStdString(book.subtitle),
                   QString::fromStdString(BookCoverTable::coverFor(index, coverPeriod)));
    }
    return cell;
}

QWidget* AiSearchView::footerView(CollectionView&) {
    // The closure looks up actionLoadMore at tap time, so an action assigned later is still the
    // one called.
    footer_->loadMoreAction = [this] {
        if (actionLoadMore) actionLoadMore();
    };
    footer_->setLoading(isLoading);
    return footer_;
}

void AiSearchView::didSelectItem(CollectionView&, int index) {
    // Out-of-range indexes, such as a tap arriving after the results shrank, are ignored.
    if (index < 0 || index >= static_cast<int>(results_.size())) return;
    if (actionOpenBookSearchModel) actionOpenBookSearchModel(results_[index], BookCoverTable::coverFor(index, coverPeriod));
}

}  // namespace vireloom
