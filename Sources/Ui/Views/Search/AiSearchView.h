#pragma once
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Models/BookSearchModel.h"
#include "Rx/Disposable.h"
#include "Services/SearchResultList.h"

namespace vireloom {

class CollectionView;
class EmptyView;
class FlowLayout;
class MyFooterView;
class SearchViewModel;

// The two-column grid of the AI's books with the "Load more" footer. It does not scroll itself
// (the page does): its height follows its content, and only the rows the page shows have cells.
// It shows the state store's latest result list, which it shares.
class AiSearchView : public QWidget, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit AiSearchView(QWidget* parent = nullptr);

    CollectionView* resultCollectionView() const { return resultCollectionView_; }
    EmptyView* emptyView() const { return emptyView_; }
    MyFooterView* footerView() const { return footer_; }

    // A load-more request is running; the footer follows it when the grid is next reloaded.
    bool isLoading = false;
    std::function<void(const BookSearchModel& book, const std::string& cover)> actionOpenBookSearchModel;
    std::function<void()> actionLoadMore;

    // The collection's height now: its content with results, 450 s without.
    int collectionHeight() const { return collectionHeight_; }
    // The layout's content height at the grid's width.
    double contentHeight() const;
    void reloadData();

    static constexpr int coverPeriod = 13;

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    QWidget* footerView(CollectionView& view) override;
    void didSelectItem(CollectionView& view, int index) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyResults(const SearchResultList& books);
    void layoutGrid();

    std::shared_ptr<SearchViewModel> viewModel_;
    std::shared_ptr<FlowLayout> layout_;
    CollectionView* resultCollectionView_;
    EmptyView* emptyView_;
    MyFooterView* footer_;
    SearchResultList results_;
    int collectionHeight_ = 0;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
