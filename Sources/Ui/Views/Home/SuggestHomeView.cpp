/*
 * Shows a titled horizontal row of suggested books, with a spinner centred over the row. The
 * constructor builds the title, the row and the spinner, anchors them, and starts the spinner.
 * setSuggestedBooks stores a non-empty list, stops the spinner and reloads the row, which then
 * asks this view for its item count and cells. A tap reports the book with the same cover name its
 * cell was given, because both come from coverName for the item's position.
 */
#include "SuggestHomeView.h"

#include <QLabel>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/Anchors.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Platform/Console.h"
#include "ViewModels/HomeViewModel.h"
#include "Views/Home/BookHomeCell.h"

namespace vireloom {

namespace {
// Item size and both spacings go through scaled, so the row keeps its proportions; the 122 item
// height matches the row height anchored in the constructor.
std::shared_ptr<FlowLayout> makeStripLayout() {
    auto layout = std::make_shared<FlowLayout>();
    layout->setScrollDirection(ScrollDirection::horizontal);
    layout->setItemSize({scaled(89), scaled(122)});
    layout->setMinimumLineSpacing(scaled(12));
    layout->setMinimumInteritemSpacing(scaled(12));
    return layout;
}

// The cover name depends only on the position, so the cell and the tap handler get the same name
// for one item.
QString coverName(int position) {
    return QString::fromStdString(HomeViewModel::suggestionCoverName(static_cast<std::size_t>(position)));
}
}  // namespace

SuggestHomeView::SuggestHomeView(QWidget* parent)
    : QWidget(parent), titleLabel_(new QLabel(this)),
      sectionCollectionView_(new CollectionView(makeStripLayout(), this)),
      loadingView_(new ActivityIndicator(ActivityIndicator::Style::medium, this)) {
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    titleLabel_->setWordWrap(true);
    // Caps the title at two lines: twice the line spacing plus two points of slack.
    titleLabel_->setMaximumHeight(2 * titleLabel_->fontMetrics().lineSpacing() + 2);
    setTextColor(titleLabel_, colorNearBlack());

    sectionCollectionView_->registerCell<BookHomeCell>("BookHomeCell");
    sectionCollectionView_->setContentInset(QMarginsF(scaled(16), 0, scaled(16), 0));
    sectionCollectionView_->setDataSource(this);
    sectionCollectionView_->setDelegate(this);

    loadingView_->setColor(colorNearBlack());

    Anchors(titleLabel_).top(topOf(this));
    Anchors(titleLabel_).horizontalEdges(this, scaled(16));
    Anchors(sectionCollectionView_).top(bottomOf(titleLabel_), scaled(8));
    Anchors(sectionCollectionView_).horizontalEdges(this);
    Anchors(sectionCollectionView_).bottom(bottomOf(this));
    Anchors(sectionCollectionView_).height(scaled(122));
    Anchors(loadingView_).size(30, 30);
    Anchors(loadingView_).center(sectionCollectionView_);

    // Starts in the loading state; only a non-empty list in setSuggestedBooks turns the spinner
    // off.
    setSuggestionLoading(true);
}

QSize SuggestHomeView::sizeHint() const {
    // An empty title still reserves one line, so the hint does not shrink before the title
    // arrives. Example with scaled returning its input: a line spacing of 24 and no title give a
    // height of 24 + 8 + 122 = 154.
    const int title = titleLabel_->text().isEmpty() ? titleLabel_->fontMetrics().lineSpacing()
                                                    : titleLabel_->sizeHint().height();
    return {393, title + static_cast<int>(scaled(8) + scaled(122))};
}

void SuggestHomeView::setSuggestedBooks(const QString& title, const SearchResultList& books) {
    titleLabel_->setText(title);
    // An empty list keeps the previous books and leaves the spinner in whatever state it was in.
    if (books.empty()) return;
    bookSearchs_ = books;
    setSuggestionLoading(false);
    sectionCollectionView_->reloadData();
}

void SuggestHomeView::setSuggestionLoading(bool on) {
    Console::log(std::string("===> show search indicator: ") + (on ? "true" : "false"));
    loadingView_->setVisible(on);
    if (on) {
        // Raised so the spinner draws above the row's cells.
        loadingView_->raise();
        loadingView_->startAnimating();
    } else {
        loadingView_->stopAnimating();
    }
}

int SuggestHomeView::numberOfItems(CollectionView&) { return static_cast<int>(bookSearchs_.size()); }

CollectionViewCell* SuggestHomeView::cellForItem(CollectionView& view, int index) {
    auto* cell = view.dequeueReusableCell<BookHomeCell>("BookHomeCell", index);
    cell->configureSuggestedBook(bookSearchs_[static_cast<size_t>(index)], coverName(index));
    return cell;
}

void SuggestHomeView::didSelectItem(CollectionView& view, int index) {
    // Deselects first so no item stays highlighted, even when the index is out of range and
    // nothing else happens.
    view.deselectItem(index);
    if (index < 0 || static_cast<size_t>(index) >= bookSearchs_.size()) return;
    if (actionSelectBook) actionSelectBook(bookSearchs_[static_cast<size_t>(index)], coverName(index));
}

}  // namespace vireloom
