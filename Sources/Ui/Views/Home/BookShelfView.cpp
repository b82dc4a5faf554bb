/*
 * Shows the library as a fixed 257-by-513 shelf picture with a vertical list of 213-by-111 planks
 * over it. Each plank is a BookInShelfCell holding one row that HomeViewModel::shelfRow takes from
 * the snapshot. setShelfBooks stores the snapshot and either reloads every plank at once or
 * reveals planks one per main-scheduler turn through showNextPlank. nextPlank_ holds the pending
 * step, so a new snapshot cancels it. A loading sign sits over the first plank's item places.
 */
#include "BookShelfView.h"

#include <QPointer>
#include <algorithm>

#include "Components/Others/ImageView.h"
#include "Components/Others/LibraryLoadingSign.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Rx/SharedSchedulers.h"
#include "ViewModels/HomeViewModel.h"
#include "Views/Home/BookInShelfCell.h"

namespace vireloom {

namespace {
QFont loadingSignFont() { return appFont(12, FontStyle::Bold); }
constexpr QSize kPlank{213, 111};
std::shared_ptr<FlowLayout> makeShelfLayout() {
    auto layout = std::make_shared<FlowLayout>();
    layout->setItemSize(kPlank);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    return layout;
}
}  // namespace

BookShelfView::BookShelfView(QWidget* parent)
    : QWidget(parent), bookCollectionView_(nullptr), bookShelfImageView_(new ImageView(this)),
      loadingSign_(nullptr) {
    // The picture lies under the planks.
    bookCollectionView_ = new CollectionView(makeShelfLayout(), this);
    setFixedSize(257, 513);
    bookShelfImageView_->setImageNamed("book_shelf");
    bookShelfImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    bookShelfImageView_->setGeometry(0, 0, 257, 513);
    // 22 in from each side leaves 213, exactly one plank's width, so the list has one plank per
    // row; it is 473 high.
    bookCollectionView_->setGeometry(22, 20, 257 - 44, 513 - 40);
    bookCollectionView_->registerCell<BookInShelfCell>("BookInShelfCell");
    bookCollectionView_->setDataSource(this);
    bookCollectionView_->setDelegate(this);
    // An empty shelf still shows the add-book item.
    setShelfBooks({});

    // In the first plank's two places after the add-book item (the planks lie 22, 20 into the shelf; a
    // plank's items stand 3 from its left and 4 above its foot).
    loadingSign_ = new LibraryLoadingSign(loadingSignFont(), colorNearBlack(), this);
    // That puts the sign at 95, 39, 134 wide and 88 high.
    loadingSign_->setGeometry(22 + 3 + 64 + 6, 20 + 111 - 4 - 88, 2 * 64 + 6, 88);
}

void BookShelfView::prepareLoadingSign() { LibraryLoadingSign::prepareFont(loadingSignFont()); }

void BookShelfView::setLibraryLoading(bool on) { loadingSign_->setLoading(on); }

void BookShelfView::setShelfBooks(const LibrarySnapshot& books) {
    books_ = books;
    nextPlank_.dispose();
    const int planks = static_cast<int>(HomeViewModel::shelfRowCount(books_));
    const int shown = bookCollectionView_->numberOfItems();
    // A hidden shelf, or a change of at most one plank beyond what is shown, reloads at once. With
    // 2 planks shown, a snapshot of 3 planks reloads directly.
    if (!isVisible() || planks <= shown + 1) {
        shownPlanks_ = planks;
        bookCollectionView_->reloadData();
        return;
    }
    // showNextPlank counts up before it reloads, so this steps back one plank. With 0 or 1 shown,
    // the reveal starts at one plank; with 2 shown, it keeps 2 and goes on from there.
    shownPlanks_ = std::max(shown, 1) - 1;
    showNextPlank();
}

void BookShelfView::showNextPlank() {
    const int planks = static_cast<int>(HomeViewModel::shelfRowCount(books_));
    // The planks in sight come one at a time; those below them, which only the shelf's scrolling shows,
    // come with the last of those.
    const int inSight = (bookCollectionView_->height() + kPlank.height() - 1) / kPlank.height();
    ++shownPlanks_;
    // Once the count reaches the planks in sight, or every plank when there are fewer, it jumps to
    // all planks, reloads and schedules nothing more.
    const bool last = shownPlanks_ >= std::min(planks, inSight);
    if (last) shownPlanks_ = planks;
    bookCollectionView_->reloadData();
    if (last) return;
    QPointer<BookShelfView> self(this);
    // Keeping the handle lets setShelfBooks dispose a pending step; the guarded pointer skips the
    // step if the view is gone.
    nextPlank_ = sharedSchedulers().main->schedule([self] {
        if (self) self->showNextPlank();
    });
}

int BookShelfView::numberOfItems(CollectionView&) { return shownPlanks_; }

CollectionViewCell* BookShelfView::cellForItem(CollectionView& view, int index) {
    auto* plank = view.dequeueReusableCell<BookInShelfCell>("BookInShelfCell", index);
    // Each reused plank gets its own row, fresh callbacks and its own reload, so it never keeps
    // books from a row it showed before.
    plank->bookArray = HomeViewModel::shelfRow(books_, static_cast<std::size_t>(index));
    QPointer<BookShelfView> self(this);
    // Taps are passed on through the shelf's own actions, read when the tap happens, so actions
    // set after loading still take effect.
    plank->tapItemAction = [self](const BookModel& book) {
        if (self && self->tapItemAction) self->tapItemAction(book);
    };
    plank->tapAddBookAction = [self] {
        if (self && self->tapAddBookAction) self->tapAddBookAction();
    };
    plank->bookCollectionView()->reloadData();
    return plank;
}

}  // namespace vireloom
