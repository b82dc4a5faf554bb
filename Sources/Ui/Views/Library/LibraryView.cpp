/*
 * Shows the stored books in a two-column grid that reveals them a page at a time. setupLibraryGrid
 * builds the grid, the empty view and the loading sign, and then showLibraryBooks follows the
 * model manager: its load completion ends the loading state, and each library snapshot resets the
 * shown count to one page. When the last shown cell is displayed, loadMoreLibraryItems waits
 * pageDelaySeconds on the utility queue, and then growLibraryItems adds a page on the main queue.
 * isLoading_ stops a second wait from starting in the meantime. Cells and taps read the current
 * snapshot by index.
 */
#include "LibraryView.h"

#include "Views/Search/BookCell.h"

#include <QPointer>

#include "Components/Others/EmptyView.h"
#include "Components/Others/LibraryLoadingSign.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Framework/Anchors.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Platform/ScreenMetrics.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "ViewModels/LibraryViewModel.h"

namespace vireloom {

LibraryView::LibraryView(QWidget* parent) : QWidget(parent), viewModel(std::make_shared<LibraryViewModel>()) {
    setupLibraryGrid();
}

LibraryView::~LibraryView() = default;

// Created on first use as a child of this view; setupLibraryGrid first calls it after the grid
// exists, so the empty view is stacked above the grid.
EmptyView* LibraryView::emptyView() {
    if (!emptyView_) emptyView_ = new EmptyView(this);
    return emptyView_;
}

LibraryLoadingSign* LibraryView::loadingSign() {
    if (!loadingSign_) loadingSign_ = new LibraryLoadingSign(appFont(16, FontStyle::Regular), colorDimGray(), this);
    return loadingSign_;
}

void LibraryView::setupLibraryGrid() {
    const double screenWidth = ScreenMetrics::size().width;
    auto layout = std::make_shared<FlowLayout>();
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    // The two 20-point side insets and the 10-point gap take 50 points, leaving two equal columns:
    // a 393-wide screen gives items 171.5 wide.
    layout->setItemSize({(screenWidth - 50) / 2, scaled(293)});
    libraryCollectionView_ = new CollectionView(layout, this);
    registerBookCell();
    libraryCollectionView_->setDataSource(this);
    libraryCollectionView_->setDelegate(this);
    libraryCollectionView_->setContentInset(QMarginsF(20, 20, 20, scaled(20)));

    Anchors(libraryCollectionView_).edges(this);
    Anchors(emptyView()).edges(this);
    Anchors(loadingSign()).edges(this);
    // Runs last, because it reads the empty view, the loading sign and the grid built above.
    showLibraryBooks();
}

void LibraryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutIfNeeded(this);
}

LibrarySnapshot LibraryView::currentBooks() const { return viewModel->modelManager.libraryPublisher.value(); }

void LibraryView::showLibraryBooks() {
    QPointer<LibraryView> self(this);
    // A large library loads for seconds after the start: until its books are in, which reach the grid
    // through the main queue as the sign's end does after them, the grid says so in place of the words
    // of an empty library.
    setLibraryLoading(!viewModel->modelManager.isLoaded());
    // The completion is moved onto the main queue before it touches widgets; the QPointer drops it
    // if this view is already gone.
    viewModel->modelManager.whenLoaded([self] {
        sharedSchedulers().main->schedule([self] {
            if (self) self->setLibraryLoading(false);
        });
    });
    viewModel->modelManager.libraryPublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([self](const LibrarySnapshot& books) {
            if (!self) return;
            self->libraryCollectionView_->reloadData();
            // Stays hidden while the library is still loading, so an unloaded library does not
            // look empty.
            self->emptyView()->setVisible(!self->libraryLoading_ && self->currentBooks().empty());
            // Every new snapshot starts again from one page: 25 books give 10 items, 4 books give
            // 4.
            self->itemCount_ = std::min(static_cast<int>(books.size()), pageSize);
            self->libraryCollectionView_->reloadData();
        })
        .disposed(disposeBag_);
}

void LibraryView::setLibraryLoading(bool on) {
    libraryLoading_ = on;
    loadingSign()->setLoading(on);
    emptyView()->setVisible(!on && currentBooks().empty());
}

void LibraryView::willDisplayCell(CollectionView&, CollectionViewCell*, int index) { loadMoreLibraryItems(index); }

void LibraryView::loadMoreLibraryItems(int row) {
    // Runs only for the last shown row, with no wait pending and books still unshown. Example:
    // with 25 books and 10 shown, displaying row 9 starts a wait; row 8, or row 24 with all 25
    // shown, does nothing.
    if (row != itemCount_ - 1 || isLoading_ || itemCount_ == static_cast<int>(currentBooks().size())) return;
    isLoading_ = true;
    QPointer<LibraryView> self(this);
    // The flag is captured by shared pointer, so the delayed step can clear it even after this
    // view is destroyed; isLoading_ refers to the same atomic.
    auto flag = isLoadingFlag_;
    sharedSchedulers().utility->scheduleAfter(pageDelaySeconds, [self, flag] {
        sharedSchedulers().main->schedule([self] {
            if (self) self->growLibraryItems();
        });
        *flag = false;
    });
}

void LibraryView::growLibraryItems() {
    const int n = static_cast<int>(currentBooks().size());
    // Clamped to the snapshot size: with 25 books the count goes from 10 to 20, then to 25.
    itemCount_ = std::min(itemCount_ + pageSize, n);
    libraryCollectionView_->reloadData();
}

int LibraryView::numberOfItems(CollectionView&) { return itemCount_; }

CollectionViewCell* LibraryView::cellForItem(CollectionView& view, int index) {
    CollectionViewCell* cell = view.dequeueReusableCell("BookCell", index);
    const auto books = currentBooks();
    // An index past the end of the snapshot leaves the dequeued cell as it was.
    if (index >= 0 && static_cast<size_t>(index) < books.size()) configureBookCell(cell, books[static_cast<size_t>(index)]);
    return cell;
}

void LibraryView::didSelectItem(CollectionView& view, int index) {
    view.deselectItem(index);
    const auto books = currentBooks();
    if (index < 0 || static_cast<size_t>(index) >= books.size()) return;
    if (openBookAction) openBookAction(books[static_cast<size_t>(index)]);
}

void LibraryView::registerBookCell() {
    libraryCollectionView_->registerCell<BookCell>("BookCell");
}

void LibraryView::configureBookCell(CollectionViewCell* cell, const BookModel& book) {
    // Cells of any other type are left unfilled.
    if (auto* card = dynamic_cast<BookCell*>(cell))
        card->fill(QString::fromStdString(book.title), QString::fromStdString(book.author),
                   QString::fromStdString(book.subtitle), QString::fromStdString(book.thumb));
}

}  // namespace vireloom
