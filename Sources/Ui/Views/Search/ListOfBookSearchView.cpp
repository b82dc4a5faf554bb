/*
 * Shows a titled horizontal strip of suggestion cards: a 26-high title and, 8 scaled pixels below
 * it, a 264-high row. The row is laid out by a horizontal FlowLayout with 142-scaled-wide items.
 * setSuggestionData replaces the books and reloads. setCollapsed shrinks the title and the row to
 * zero height and makes preferredHeight 0. The view is the collection's data source and delegate:
 * it hands each book to a BookSearchCell with a cover position that cycles by coverPeriod, and
 * reports taps through actionSelectBook.
 */
#include "ListOfBookSearchView.h"

#include <QLabel>
#include <algorithm>

#include "BookSearchCell.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Framework/LayoutHelpers.h"
#include "ViewModels/BookCoverTable.h"

namespace vireloom {

namespace {
constexpr int kTitleHeight = 26;
constexpr int kRowHeight = 264;
}  // namespace

ListOfBookSearchView::ListOfBookSearchView(QWidget* parent)
    : QWidget(parent), titleLabel_(new QLabel(this)), layout_(std::make_shared<FlowLayout>()) {
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setWordWrap(true);
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    layout_->setScrollDirection(ScrollDirection::horizontal);
    // In a horizontal flow, line spacing is the gap between one card and the next.
    layout_->setMinimumLineSpacing(scaled(12));
    layout_->setMinimumInteritemSpacing(0);
    // Only the item width is scaled; the 264 height matches kRowHeight, so a card fills the row.
    layout_->setItemSize(QSizeF(scaled(142), kRowHeight));
    sectionCollectionView_ = new CollectionView(layout_, this);
    sectionCollectionView_->setContentInset(QMarginsF(scaled(16), 0, scaled(16), 0));
    sectionCollectionView_->registerCell<BookSearchCell>("BookSearchCell");
    sectionCollectionView_->setDataSource(this);
    sectionCollectionView_->setDelegate(this);
}

void ListOfBookSearchView::setSuggestionData(const QString& title, const SearchResultList& books) {
    titleLabel_->setText(title);
    setTextColor(titleLabel_, colorNearBlack());
    // The view keeps its own copy of the list for the data-source calls.
    bookSearchs_ = books;
    sectionCollectionView_->reloadData();
}

void ListOfBookSearchView::setCollapsed(bool collapsed) {
    collapsed_ = collapsed;
    layoutStrip();
}

int ListOfBookSearchView::preferredHeight() const {
    // Unscaled, this is 26 + 8 + 264 = 298.
    return collapsed_ ? 0 : kTitleHeight + static_cast<int>(scaled(8)) + kRowHeight;
}

void ListOfBookSearchView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutStrip();
}

void ListOfBookSearchView::layoutStrip() {
    const int side = static_cast<int>(scaled(16));
    const int titleH = collapsed_ ? 0 : kTitleHeight;
    titleLabel_->setGeometry(side, 0, std::max(0, width() - 2 * side), titleH);
    // When collapsed, both widgets get zero height and the row starts at the top.
    const int rowTop = titleH + (collapsed_ ? 0 : static_cast<int>(scaled(8)));
    sectionCollectionView_->setGeometry(0, rowTop, width(), collapsed_ ? 0 : kRowHeight);
}

int ListOfBookSearchView::numberOfItems(CollectionView&) { return static_cast<int>(bookSearchs_.size()); }

CollectionViewCell* ListOfBookSearchView::cellForItem(CollectionView& view, int index) {
    auto* cell = view.dequeueReusableCell<BookSearchCell>("BookSearchCell", index);
    // Covers repeat every coverPeriod items; with a period of 13, item 14 gets cover 1.
    cell->configureBookSearchCell(bookSearchs_[static_cast<size_t>(index)], index % coverPeriod);
    return cell;
}

void ListOfBookSearchView::didSelectItem(CollectionView&, int index) {
    // Taps outside the current list are ignored.
    if (index < 0 || index >= static_cast<int>(bookSearchs_.size())) return;
    // The callback gets the book together with the cover the table gives for this item and period.
    if (actionSelectBook) actionSelectBook(bookSearchs_[static_cast<size_t>(index)], BookCoverTable::coverFor(index, coverPeriod));
}

}  // namespace vireloom
