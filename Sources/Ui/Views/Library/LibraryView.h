#pragma once
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Models/BookModel.h"
#include "Rx/Disposable.h"
#include "Services/LibrarySnapshot.h"

namespace vireloom {

class CollectionView;
class EmptyView;
class LibraryLoadingSign;
class LibraryViewModel;

// Every stored book, most recently opened first, in a two-column grid: ten at first and ten more
// each time the last one comes into view (a second later). Any change of the library starts again
// from the first ten. While the library loads it says so, then shows the books or the empty view.
class LibraryView : public QWidget, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit LibraryView(QWidget* parent = nullptr);
    ~LibraryView() override;

    CollectionView* libraryCollectionView() const { return libraryCollectionView_; }
    EmptyView* emptyView();
    LibraryLoadingSign* loadingSign();
    int itemCount() const { return itemCount_; }
    bool isLoading() const { return isLoading_; }

    std::function<void(const BookModel&)> openBookAction;

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;
    void willDisplayCell(CollectionView& view, CollectionViewCell* cell, int index) override;

    static constexpr int pageSize = 10;
    static constexpr double pageDelaySeconds = 1.0;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupLibraryGrid();
    void showLibraryBooks();
    // Shows or hides the sign that the library is loading; the empty view only once it has loaded.
    void setLibraryLoading(bool on);
    void loadMoreLibraryItems(int row);
    void growLibraryItems();
    LibrarySnapshot currentBooks() const;
    // The grid's card for a book.
    void registerBookCell();
    void configureBookCell(CollectionViewCell* cell, const BookModel& book);

    CollectionView* libraryCollectionView_ = nullptr;
    EmptyView* emptyView_ = nullptr;
    LibraryLoadingSign* loadingSign_ = nullptr;
    bool libraryLoading_ = false;
    std::shared_ptr<LibraryViewModel> viewModel;
    DisposeBag disposeBag_;
    int itemCount_ = 0;
    // Cleared off the main queue by the delayed page step.
    std::shared_ptr<std::atomic<bool>> isLoadingFlag_ = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool>& isLoading_ = *isLoadingFlag_;
};

}  // namespace vireloom
