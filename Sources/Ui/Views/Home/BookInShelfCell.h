#pragma once
#include <functional>
#include <vector>

#include "Bases/BaseCollectionViewCell.h"
#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Models/BookModel.h"

namespace vireloom {

class CollectionView;
class ImageView;

// One plank of the home shelf with up to three items: the add-book item (a book with the id "0")
// or a book cover.
class BookInShelfCell : public BaseCollectionViewCell, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit BookInShelfCell(QWidget* parent = nullptr);

    ImageView* frameView() const { return frameView_; }
    CollectionView* bookCollectionView() const { return bookCollectionView_; }

    // Set by the shelf before it reloads the plank's list.
    std::vector<BookModel> bookArray;
    std::function<void(const BookModel&)> tapItemAction;
    std::function<void()> tapAddBookAction;

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageView* frameView_;
    CollectionView* bookCollectionView_;
};

}  // namespace vireloom
