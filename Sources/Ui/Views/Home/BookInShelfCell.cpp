/*
 * Draws one shelf plank: a frame picture filling the cell and, along its foot, a horizontal,
 * non-scrolling strip of 64-by-88 items spaced 6 apart. The cell is its strip's data source and
 * delegate and reads items from bookArray. The entry with id "0" becomes an AddBookCell and each
 * other entry a BookHomeCell. A tap goes to tapAddBookAction or tapItemAction to match.
 */
#include "BookInShelfCell.h"

#include "Components/Others/ImageView.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Views/Home/AddBookCell.h"
#include "Views/Home/BookHomeCell.h"

namespace vireloom {

namespace {
std::shared_ptr<FlowLayout> makePlankLayout() {
    auto layout = std::make_shared<FlowLayout>();
    layout->setScrollDirection(ScrollDirection::horizontal);
    layout->setItemSize({64, 88});
    layout->setMinimumLineSpacing(6);
    layout->setMinimumInteritemSpacing(6);
    return layout;
}

bool isAddBookItem(const BookModel& book) { return book.id == "0"; }
}  // namespace

BookInShelfCell::BookInShelfCell(QWidget* parent)
    : BaseCollectionViewCell(parent), frameView_(new ImageView(this)),
      bookCollectionView_(new CollectionView(makePlankLayout(), this)) {
    frameView_->setImageNamed("frame_shelf");
    frameView_->setContentMode(ImageView::ContentMode::aspectFill);
    bookCollectionView_->registerCell<BookHomeCell>("BookHomeCell");
    bookCollectionView_->registerCell<AddBookCell>("AddBookCell");
    // With scrolling off, the plank shows only as many items as fit across its width.
    bookCollectionView_->setScrollEnabled(false);
    bookCollectionView_->setDataSource(this);
    bookCollectionView_->setDelegate(this);
}

void BookInShelfCell::resizeEvent(QResizeEvent*) {
    frameView_->setGeometry(0, 0, width(), height());
    // The strip is as tall as one item, 4 above the cell's foot and 3 in from each side. In a
    // 111-high plank its top is 111 − 4 − 88 = 19.
    bookCollectionView_->setGeometry(3, height() - 4 - 88, std::max(0, width() - 6), 88);
}

int BookInShelfCell::numberOfItems(CollectionView&) { return static_cast<int>(bookArray.size()); }

CollectionViewCell* BookInShelfCell::cellForItem(CollectionView& view, int index) {
    const BookModel& book = bookArray.at(static_cast<size_t>(index));
    // The add-book cell carries no data, so it is returned just as dequeued.
    if (isAddBookItem(book)) return view.dequeueReusableCell("AddBookCell", index);
    auto* cell = view.dequeueReusableCell<BookHomeCell>("BookHomeCell", index);
    cell->configureBook(book, QString::fromStdString(book.thumb));
    return cell;
}

void BookInShelfCell::didSelectItem(CollectionView& view, int index) {
    view.deselectItem(index);
    // Deselects first so no item stays highlighted, then drops any index that bookArray does not
    // hold.
    if (index < 0 || static_cast<size_t>(index) >= bookArray.size()) return;
    const BookModel& book = bookArray[static_cast<size_t>(index)];
    if (isAddBookItem(book)) {
        if (tapAddBookAction) tapAddBookAction();
    } else if (tapItemAction) {
        tapItemAction(book);
    }
}

}  // namespace vireloom
