/*
 * Builds a results block whose grid of BookCell items is fed either from the shared
 * searchResultPublisher (segment 0) or from filterBooksArr, cut to itemCount (segment 1). Each
 * list the publisher emits goes through applySearchResults, which reloads the grid, measures it
 * with the FlowLayout and passes the height to layoutViews. layoutViews stacks the "Load more"
 * buttons below the grid. A cream overlay with a spinner covers a button while its load runs. The
 * AI button hands the work to actionLoadMore and keeps its spinner until a different list arrives.
 * The expert button reveals four more stored books after a short delay.
 */
#include "SearchResultView.h"

#include <QPushButton>
#include <QTabBar>
#include <algorithm>
#include <cmath>

#include "AppValues.h"
#include "BookCell.h"
#include "Components/Others/EmptyView.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"
#include "Platform/Console.h"
#include "Rx/Relays.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "ViewModels/SearchViewModel.h"

namespace vireloom {

namespace {

// Both segments get the same cream pill, with a corner radius of scaled(20).
QPushButton* makeLoadMoreButton(QWidget* parent) {
    auto* button = new QPushButton("Load more", parent);
    button->setStyleSheet(QString("QPushButton { background: #FCF9ED; color: #212122; border: none; border-radius: %1px; }")
                              .arg(static_cast<int>(scaled(20))));
    button->setFont(appFont(16, FontStyle::Regular));
    return button;
}

// The cream cover, with corner radius 20, that lies over a "Load more" button while that button's
// load runs.
RoundedView* makeOverlay(QWidget* parent) {
    auto* overlay = new RoundedView(parent);
    overlay->setBackgroundColor(colorCream());
    setCornerRadius(overlay, 20);
    return overlay;
}

ActivityIndicator* makeIndicator(QWidget* parent) {
    auto* indicator = new ActivityIndicator(ActivityIndicator::Style::medium, parent);
    indicator->setColor(colorDimGray());
    return indicator;
}

}  // namespace

// The members are built in the header's declaration order, so each frame exists before the
// indicator created inside it. The block starts with the search spinner showing, the grid hidden
// and both button overlays off.
SearchResultView::SearchResultView(QWidget* parent)
    : QWidget(parent),
      viewModel_(SearchViewModel::shared()),
      layout_(std::make_shared<FlowLayout>()),
      segmentedControl_(new QTabBar(this)),
      resultCollectionView_(new CollectionView(layout_, this)),
      loadMoreButton_(makeLoadMoreButton(this)),
      loadMoreExpertButton_(makeLoadMoreButton(this)),
      emptyView_(new EmptyView(this)),
      loadingSearchFrameView_(new RoundedView(this)),
      loadingSearchIndicator_(makeIndicator(loadingSearchFrameView_)),
      loadingButtonView_(makeOverlay(this)),
      loadingButtonIndicator_(makeIndicator(loadingButtonView_)),
      loadingButtonExpertView_(makeOverlay(this)),
      loadingButtonExpertIndicator_(makeIndicator(loadingButtonExpertView_)) {
    setupStyle();
    layoutViews();
    showSearchIndicator(true);
    showOverlay(loadingButtonView_, loadingButtonIndicator_, false);
    showOverlay(loadingButtonExpertView_, loadingButtonExpertIndicator_, false);
    loadMoreButton_->show();
    // This sizes the grid for the AI segment and hides the expert button.
    selectSegment(0);
    // Bound last, so that results and taps only reach views that are already set up.
    bindActions();
}

void SearchResultView::setupStyle() {
    segmentedControl_->addTab("AI Summaries");
    segmentedControl_->addTab("Expert Summaries");
    segmentedControl_->setCurrentIndex(0);
    segmentedControl_->setFont(appFont(14, FontStyle::Regular));
    // The control's own pieces are hidden a moment after creation, as many as it has segments.
    std::weak_ptr<bool> alive = alive_;
    // alive holds a weak copy of alive_, which dies with the view. If the view is gone after the 1
    // s + 0.1 s wait, lock() fails and nothing is touched.
    sharedSchedulers().main->scheduleAfter(1.0, [this, alive] {
        sharedSchedulers().main->scheduleAfter(0.1, [this, alive] {
            if (!alive.lock()) return;
            const auto children = segmentedControl_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
            // Hides at most as many children as there are tabs. With 2 tabs and 5 direct children,
            // only the first 2 are hidden.
            const int n = std::min<int>(segmentedControl_->count(), static_cast<int>(children.size()));
            for (int i = 0; i < n; ++i) children[i]->hide();
        });
    });
    layout_->setScrollDirection(ScrollDirection::vertical);
    layout_->setMinimumLineSpacing(10);
    layout_->setMinimumInteritemSpacing(10);
    // Two columns across scaled(393): 42 = 16 + 16 of insets + 10 of spacing. At a scale of 1 each
    // item is (393 − 42) / 2 = 175.5 wide.
    layout_->setItemSize(QSizeF((scaled(393) - 42) / 2, scaled(293)));
    resultCollectionView_->resize(static_cast<int>(scaled(393)), 0);
    resultCollectionView_->registerCell<BookCell>("BookCell");
    // The grid never scrolls by itself. setGridHeight makes it as tall as all its items.
    resultCollectionView_->setScrollEnabled(false);
    resultCollectionView_->setContentInset(QMarginsF(16, 0, 16, 0));
    resultCollectionView_->setDataSource(this);
    resultCollectionView_->setDelegate(this);
    emptyView_->hide();
    segmentedControl_->hide();
    loadingSearchFrameView_->setBackgroundColor(colorCream());
}

// The segment control is given zero height. The grid starts at scaled(20) and is gridHeight_ tall.
// Each button and its overlay share one 106-wide rect, 15 below the grid. At w = 393 that rect
// starts at x = (393 − 106) / 2 = 143.
void SearchResultView::layoutViews() {
    const int w = width();
    segmentedControl_->setGeometry(static_cast<int>(scaled(16)), 0, std::max(0, w - static_cast<int>(scaled(32))), 0);
    const int gridTop = static_cast<int>(scaled(20));
    resultCollectionView_->setGeometry(0, gridTop, w, gridHeight_);
    const int buttonH = static_cast<int>(scaled(40));
    const QRect button((w - 106) / 2, gridTop + gridHeight_ + 15, 106, buttonH);
    for (QWidget* v : {static_cast<QWidget*>(loadMoreButton_), static_cast<QWidget*>(loadMoreExpertButton_),
                       static_cast<QWidget*>(loadingButtonView_), static_cast<QWidget*>(loadingButtonExpertView_)})
        v->setGeometry(button);
    // Coordinates are inside the overlay, which is the spinner's parent, so the 30×30 spinner sits
    // centred in the 106×buttonH box.
    loadingButtonIndicator_->setGeometry((106 - 30) / 2, (buttonH - 30) / 2, 30, 30);
    loadingButtonExpertIndicator_->setGeometry((106 - 30) / 2, (buttonH - 30) / 2, 30, 30);
    // The overlays share their button's rect, so they must sit above it to cover it.
    loadingButtonView_->raise();
    loadingButtonExpertView_->raise();
    // The loading box is 369 high on long screens and 250 otherwise. Its spinner and the empty
    // view are both centred in it.
    const int boxH = static_cast<int>(scaled(AppValues::isLongScreen() ? 369 : 250));
    loadingSearchFrameView_->setGeometry(0, 0, w, boxH);
    loadingSearchIndicator_->setGeometry((w - 50) / 2, (boxH - 50) / 2, 50, 50);
    // If the empty view gives no valid size hint, it fills the whole box.
    const QSize empty = emptyView_->sizeHint().isValid() ? emptyView_->sizeHint() : QSize(w, boxH);
    emptyView_->setGeometry((w - empty.width()) / 2, (boxH - empty.height()) / 2, empty.width(), empty.height());
}

void SearchResultView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void SearchResultView::showOverlay(RoundedView* overlay, ActivityIndicator* indicator, bool show) {
    // The spinner covers its button for the mouse; the button itself is off for the keys too.
    QPushButton* button = overlay == loadingButtonView_ ? loadMoreButton_ : loadMoreExpertButton_;
    button->setEnabled(!show);
    overlay->setVisible(show);
    if (show) indicator->startAnimating();
    else indicator->stopAnimating();
}

void SearchResultView::showSearchIndicator(bool show) {
    Console::log(std::string("===> show search indicator: ") + (show ? "true" : "false"));
    // The grid and the loading box are never visible at the same time.
    resultCollectionView_->setVisible(!show);
    loadingSearchFrameView_->setVisible(show);
    if (show) loadingSearchIndicator_->startAnimating();
    else loadingSearchIndicator_->stopAnimating();
}

// Lays out the current item count at the view's width, using scaled(393) while the width is still
// 0, and returns the height the layout needs.
double SearchResultView::contentHeight() {
    layout_->prepare({numberOfItems(*resultCollectionView_), QSizeF(width() > 0 ? width() : scaled(393), 0),
                      resultCollectionView_->contentInset()});
    return layout_->contentSize().height();
}

void SearchResultView::setGridHeight(int height) {
    gridHeight_ = height;
    layoutViews();
}

// Any index other than 0 counts as segment 1. The grid is reloaded before it is measured, so that
// numberOfItems already reports the new segment.
void SearchResultView::selectSegment(int index) {
    indexSegmented = index == 0 ? 0 : 1;
    resultCollectionView_->reloadData();
    QPushButton* own = indexSegmented == 0 ? loadMoreButton_ : loadMoreExpertButton_;
    QPushButton* other = indexSegmented == 0 ? loadMoreExpertButton_ : loadMoreButton_;
    other->hide();
    const double h = contentHeight();
    // A height of exactly 0 means no items. The grid then keeps scaled(266) of room for the empty
    // view, and this segment's button is hidden.
    if (h != 0) {
        setGridHeight(static_cast<int>(std::ceil(h)));
        emptyView_->hide();
        own->show();
    } else {
        setGridHeight(static_cast<int>(scaled(266)));
        emptyView_->show();
        emptyView_->raise();
        own->hide();
    }
}

void SearchResultView::bindActions() {
    std::weak_ptr<bool> alive = alive_;
    auto main = sharedSchedulers().main;
    // The control's index now, then each change.
    auto index = std::make_shared<BehaviorRelay<int>>(segmentedControl_->currentIndex());
    connect(segmentedControl_, &QTabBar::currentChanged, this, [index](int i) { index->accept(i); });
    // The 0.3 s throttle merges quick switches into one selectSegment call, run on the main
    // scheduler.
    index->asObservable().throttle(0.3, main).observeOn(main).subscribe([this, alive](int i) {
        if (alive.lock()) selectSegment(i);
    }).disposed(disposeBag_);
    throttledTaps(tapStream(loadMoreButton_)).subscribe([this](const Unit&) { loadMoreAiResults(); }).disposed(disposeBag_);
    throttledTaps(tapStream(loadMoreExpertButton_)).subscribe([this](const Unit&) { revealMoreExpertBooks(); })
        .disposed(disposeBag_);
    // Each list the store publishes reaches applySearchResults on the main scheduler.
    ModelManagerImpl::shared().searchResultPublisher.asObservable().observeOn(main).subscribe(
        [this](const SearchResultList& books) { applySearchResults(books); }).disposed(disposeBag_);
}

void SearchResultView::loadMoreAiResults() {
    // With loadMoreCount below 1 the tap does nothing and no spinner appears. Otherwise the
    // spinner stays on until applySearchResults receives a different, non-empty list.
    if (loadMoreCount.load() < 1) return;
    showOverlay(loadingButtonView_, loadingButtonIndicator_, true);
    if (actionLoadMore) actionLoadMore();
}

void SearchResultView::revealMoreExpertBooks() {
    // Once every stored book is revealed, further taps do nothing.
    if (itemCount == static_cast<int>(filterBooksArr.size())) return;
    showOverlay(loadingButtonExpertView_, loadingButtonExpertIndicator_, true);
    std::weak_ptr<bool> alive = alive_;
    auto schedulers = sharedSchedulers();
    // Waits 1 s on main, passes through the utility scheduler, then comes back to main before any
    // widget is touched.
    schedulers.main->scheduleAfter(1.0, [this, alive, schedulers] {
        schedulers.utility->schedule([this, alive, schedulers] {
            schedulers.main->schedule([this, alive] {
                if (!alive.lock()) return;
                // Reveals four more, capped at the list size. With 6 books and itemCount 4, min(8,
                // 6) gives 6, and the next tap hits the early return.
                itemCount = std::min(itemCount + 4, static_cast<int>(filterBooksArr.size()));
                resultCollectionView_->reloadData();
                setGridHeight(static_cast<int>(std::ceil(contentHeight())));
                showOverlay(loadingButtonExpertView_, loadingButtonExpertIndicator_, false);
            });
        });
    });
}

// selectSegment runs last, so its grid height, empty view and button choice replace the ones set
// just before it. An empty list keeps the search spinner showing.
void SearchResultView::applySearchResults(const SearchResultList& books) {
    resultCollectionView_->reloadData();
    setGridHeight(books.empty() ? static_cast<int>(scaled(266)) : static_cast<int>(std::ceil(contentHeight())));
    loadMoreButton_->setVisible(!books.empty());
    showSearchIndicator(books.empty());
    selectSegment(indexSegmented);
    // An identical repeat of the last list leaves the AI button's spinner running. currentData_ is
    // updated only after this comparison.
    if (!books.empty() && books != currentData_) showOverlay(loadingButtonView_, loadingButtonIndicator_, false);
    currentData_ = books;
}

int SearchResultView::numberOfItems(CollectionView&) {
    // The AI segment counts the store's current list. The other segment counts itemCount, not
    // filterBooksArr.size().
    if (indexSegmented == 0) return static_cast<int>(ModelManagerImpl::shared().searchResultPublisher.value().size());
    return itemCount;
}

CollectionViewCell* SearchResultView::cellForItem(CollectionView& view, int index) {
    auto* cell = view.dequeueReusableCell<BookCell>("BookCell", index);
    if (indexSegmented == 0) {
        const auto books = ModelManagerImpl::shared().searchResultPublisher.value();
        // An index past the list leaves the reused cell as it was.
        if (index < static_cast<int>(books.size())) {
            const auto& b = books[index];
            cell->fill(QString::fromStdString(b.title), QString::fromStdString(b.author),
                       QString::fromStdString(b.subtitle), QString());
            // AI results have no thumb, so the cell's background thumb is cleared; otherwise a
            // reused cell could show an old cover.
            cell->bgThumbImageView()->setImage(std::nullopt);
        }
    } else if (index < static_cast<int>(filterBooksArr.size())) {
        const auto& b = filterBooksArr[index];
        cell->fill(QString::fromStdString(b.title), QString::fromStdString(b.author), QString::fromStdString(b.subtitle),
                   QString::fromStdString(b.thumb));
    }
    return cell;
}

// Sends an AI result to actionOpenBookSearchModel and a stored book to actionOpenBookModel.
// Nothing happens if the index is out of range or the callback is unset.
void SearchResultView::didSelectItem(CollectionView&, int index) {
    if (indexSegmented == 0) {
        const auto books = ModelManagerImpl::shared().searchResultPublisher.value();
        if (index < static_cast<int>(books.size()) && actionOpenBookSearchModel) actionOpenBookSearchModel(books[index]);
    } else if (index < static_cast<int>(filterBooksArr.size()) && actionOpenBookModel) {
        actionOpenBookModel(filterBooksArr[index]);
    }
}

}  // namespace vireloom
