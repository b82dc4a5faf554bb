/*
 * Declares the results block, which acts as data source and delegate of its own grid. The owner
 * supplies the open and load-more callbacks and the stored books, and reads the spinners and
 * buttons through the accessors.
 */
#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"
#include "Services/SearchResultList.h"
#include "Rx/Disposable.h"

class QPushButton;
class QTabBar;

namespace vireloom {

class ActivityIndicator;
class CollectionView;
class EmptyView;
class FlowLayout;
class RoundedView;
class SearchViewModel;

// A result block with two segments: the AI's results (from the state store) and a list of stored
// books revealed four at a time, each with its own "Load more". The segment control is hidden and
// zero high, so the AI segment is the one shown; no screen places the block yet.
class SearchResultView : public QWidget, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit SearchResultView(QWidget* parent = nullptr);

    QTabBar* segmentedControl() const { return segmentedControl_; }
    CollectionView* resultCollectionView() const { return resultCollectionView_; }
    QPushButton* loadMoreButton() const { return loadMoreButton_; }
    QPushButton* loadMoreExpertButton() const { return loadMoreExpertButton_; }
    EmptyView* emptyView() const { return emptyView_; }
    RoundedView* loadingSearchFrameView() const { return loadingSearchFrameView_; }
    ActivityIndicator* loadingSearchIndicator() const { return loadingSearchIndicator_; }
    RoundedView* loadingButtonView() const { return loadingButtonView_; }
    ActivityIndicator* loadingButtonIndicator() const { return loadingButtonIndicator_; }
    RoundedView* loadingButtonExpertView() const { return loadingButtonExpertView_; }
    ActivityIndicator* loadingButtonExpertIndicator() const { return loadingButtonExpertIndicator_; }

    const SearchResultList& currentData() const { return currentData_; }
    // Called with the tapped AI result.
    std::function<void(const BookSearchModel&)> actionOpenBookSearchModel;
    std::function<void(const BookModel&)> actionOpenBookModel;
    // Called when the AI "Load more" is tapped and loadMoreCount is at least 1.
    std::function<void()> actionLoadMore;
    // The stored books of segment 1. Only the first itemCount are shown.
    std::vector<BookModel> filterBooksArr;
    // 0 for the AI segment, 1 for the stored books. selectSegment keeps it to those two values.
    int indexSegmented = 0;
    // How many stored books are revealed. Each tap adds 4, capped at filterBooksArr.size().
    int itemCount = 0;

    void showSearchIndicator(bool show);
    void selectSegment(int index);
    void applySearchResults(const SearchResultList& books);
    int gridHeight() const { return gridHeight_; }

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupStyle();
    void layoutViews();
    void bindActions();
    void loadMoreAiResults();
    void revealMoreExpertBooks();
    void setGridHeight(int height);
    double contentHeight();
    void showOverlay(RoundedView* overlay, ActivityIndicator* indicator, bool show);

    std::shared_ptr<SearchViewModel> viewModel_;
    std::shared_ptr<FlowLayout> layout_;
    QTabBar* segmentedControl_;
    CollectionView* resultCollectionView_;
    QPushButton* loadMoreButton_;
    QPushButton* loadMoreExpertButton_;
    EmptyView* emptyView_;
    RoundedView* loadingSearchFrameView_;
    ActivityIndicator* loadingSearchIndicator_;
    RoundedView* loadingButtonView_;
    ActivityIndicator* loadingButtonIndicator_;
    RoundedView* loadingButtonExpertView_;
    ActivityIndicator* loadingButtonExpertIndicator_;
    // The last list applied, used to tell a fresh list from a repeat.
    SearchResultList currentData_;
    // The grid's current height. layoutViews places the buttons relative to it.
    int gridHeight_ = 0;
    DisposeBag disposeBag_;
    // Delayed closures hold a weak copy of this and skip their work once the view has been
    // destroyed.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vireloom
