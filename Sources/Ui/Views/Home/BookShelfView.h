#pragma once
#include <QWidget>
#include <functional>
#include <vector>

#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Models/BookModel.h"
#include "Rx/Disposable.h"
#include "Services/LibrarySnapshot.h"

namespace vireloom {

class CollectionView;
class ImageView;
class LibraryLoadingSign;

// The drawn wall shelf of the home room: the add-book item and the library, three to a plank,
// most recently opened first. A fixed 257 × 513; more planks scroll inside it. While the library loads
// (seconds, for a large one) the first plank says so beside the add-book item, where the books will be.
class BookShelfView : public QWidget, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit BookShelfView(QWidget* parent = nullptr);

    CollectionView* bookCollectionView() const { return bookCollectionView_; }
    ImageView* bookShelfImageView() const { return bookShelfImageView_; }
    // Replaces the shelf's content with the placeholder followed by `books`. Books that arrive while the
    // shelf shows, more than a plank's worth (a large library's load ending), are put up a plank per
    // pass of the main loop, so no pass makes every plank's cells and covers at once.
    void setShelfBooks(const LibrarySnapshot& books);
    // Shows or hides the sign that the library is loading.
    void setLibraryLoading(bool on);
    // Readies the sign's font before a shelf is made (a first load of a font costs milliseconds).
    static void prepareLoadingSign();

    std::function<void(const BookModel&)> tapItemAction;
    std::function<void()> tapAddBookAction;

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;

    QSize sizeHint() const override { return {257, 513}; }

private:
    // Puts up the next plank of `books_`, or the rest of them once the planks in sight are up.
    void showNextPlank();

    CollectionView* bookCollectionView_;
    ImageView* bookShelfImageView_;
    LibraryLoadingSign* loadingSign_;
    LibrarySnapshot books_;
    int shownPlanks_ = 0;   // the planks put up of `books_`
    Disposable nextPlank_;  // the next plank's pass; a newer arrival of books ends it
};

}  // namespace vireloom
