#pragma once
#include <QWidget>
#include <functional>
#include <vector>

#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Models/BookSearchModel.h"
#include "Services/SearchResultList.h"

class QLabel;

namespace vireloom {

class ActivityIndicator;
class CollectionView;

// The strip of AI-suggested books under the home shelf: one horizontal row of sample covers,
// a spinner until the first non-empty list arrives.
class SuggestHomeView : public QWidget, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit SuggestHomeView(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    CollectionView* sectionCollectionView() const { return sectionCollectionView_; }
    ActivityIndicator* loadingView() const { return loadingView_; }
    const SearchResultList& bookSearchs() const { return bookSearchs_; }

    // The book and the cover name its item shows.
    std::function<void(const BookSearchModel&, const QString&)> actionSelectBook;

    // Sets the title; a non-empty list replaces the shown books (an empty one changes nothing else).
    void setSuggestedBooks(const QString& title, const SearchResultList& books);
    void setSuggestionLoading(bool on);

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;

    QSize sizeHint() const override;

private:
    QLabel* titleLabel_;
    CollectionView* sectionCollectionView_;
    ActivityIndicator* loadingView_;
    SearchResultList bookSearchs_;  // shared with the state store, never copied
};

}  // namespace vireloom
