/*
 * Shows the "Categories" heading over a fixed-height strip of tag rows that scroll sideways inside
 * a scroll area. Category lists from the remote config publisher arrive on the main scheduler and
 * pass to applyCategories. It balances them into rows, measures each tag, feeds the widths to
 * CategoryRowsLayout, and then lays out and reloads. The collection view does not scroll itself;
 * it is sized to the full content width inside the scroll area's content widget. The view is its
 * own data source and delegate, and it maps flat item numbers to a row and position through
 * flatIndex and indexPath.
 */
#include "CategoryView.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "CategoryCell.h"
#include "CategoryRowsLayout.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/CollectionView.h"
#include "Framework/DesktopScrollInput.h"
#include "Framework/LayoutHelpers.h"
#include "Rx/SharedSchedulers.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "ViewModels/SearchViewModel.h"

namespace vireloom {

namespace {
// Three rows of 50 plus two gaps of 10, which is the height CategoryRowsLayout reports for three
// rows.
constexpr int kTagAreaHeight = 170;
}  // namespace

CategoryView::CategoryView(QWidget* parent)
    : QWidget(parent),
      titleLabel_(new QLabel("Categories", this)),
      cateScrollView_(new QScrollArea(this)),
      cateContentView_(new QWidget),
      layout_(std::make_shared<CategoryRowsLayout>()),
      viewModel_(SearchViewModel::shared()) {
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    setTextColor(titleLabel_, colorNearBlack());
    cateScrollView_->setFrameShape(QFrame::NoFrame);
    // The content widget keeps the width layoutCategoryViews gives it, so the area can scroll
    // across rows wider than itself.
    cateScrollView_->setWidgetResizable(false);
    cateScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cateScrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cateScrollView_->viewport()->setAutoFillBackground(false);
    cateContentView_->setAutoFillBackground(false);
    cateScrollView_->setWidget(cateContentView_);
    // The tag rows scroll as a whole: the wheel and drags move the scroll area, never the rows.
    DesktopScrollInput::attach(cateScrollView_);
    cateCollectionView_ = new CollectionView(layout_, cateContentView_);
    cateCollectionView_->setScrollEnabled(false);
    // Rows start and end 16 scaled pixels in from the content edges.
    cateCollectionView_->setContentInset(QMarginsF(scaled(16), 0, scaled(16), 0));
    cateCollectionView_->registerCell<CategoryCell>("CategoryCell");
    cateCollectionView_->setDataSource(this);
    cateCollectionView_->setDelegate(this);

    // The lambda captures this; the subscription lives in disposeBag_, which the view owns.
    RemoteConfigManagerImpl::shared().categoryConfigPublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([this](const std::vector<CategoryModel>& list) { applyCategories(list); })
        .disposed(disposeBag_);
}

double CategoryView::titleWidth(const std::string& title) {
    // Rounding up keeps a measured title from ending up a fraction short of its text.
    return std::ceil(QFontMetricsF(appFont(16, FontStyle::Bold)).horizontalAdvance(QString::fromStdString(title)));
}

void CategoryView::applyCategories(const std::vector<CategoryModel>& list) {
    rows_ = CategoryRows::balanceCategoryRows(list, titleWidth);
    hasRows_ = true;
    // The content width is stored in whole pixels and later sizes the content widget and clamps
    // scrolling.
    contentWidth_ = static_cast<int>(std::ceil(CategoryRows::categoryContentWidth(rows_, scaled(20), titleWidth)));
    std::vector<std::vector<double>> widths;
    for (const auto& row : rows_) {
        std::vector<double> w;
        // 49 is the cell's 10 left margin, 24 icon and 5 gap, plus a 10 right margin; a 60-wide
        // title makes a 109-wide tag.
        for (const auto& category : row) w.push_back(titleWidth(category.title) + 49);
        widths.push_back(std::move(w));
    }
    layout_->setRows(std::move(widths));
    // The widgets get their new width before the reload, so the cells are placed in the resized
    // collection.
    layoutCategoryViews();
    reloadTags();
}

void CategoryView::reloadTags() { cateCollectionView_->reloadData(); }

int CategoryView::preferredHeight() const { return titleLabel_->sizeHint().height() + 8 + kTagAreaHeight; }

void CategoryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutCategoryViews();
}

void CategoryView::layoutCategoryViews() {
    const int side = static_cast<int>(scaled(16));
    const int titleH = titleLabel_->sizeHint().height();
    titleLabel_->setGeometry(side, 0, std::max(0, width() - 2 * side), titleH);
    cateScrollView_->setGeometry(0, titleH + 8, width(), kTagAreaHeight);
    // The content widget and the collection both take the full content width and the tag area's
    // height.
    cateContentView_->resize(contentWidth_, kTagAreaHeight);
    cateCollectionView_->setGeometry(0, 0, contentWidth_, kTagAreaHeight);
}

int CategoryView::flatIndex(CategoryIndexPath path) const {
    int flat = 0;
    // Counts the tags in the rows before the path's row, up to three rows. With rows of 4, 5 and 3
    // tags, {2, 1} gives 4 + 5 + 1 = 10.
    for (int r = 0; r < path.section && r < 3; ++r) flat += static_cast<int>(rows_[r].size());
    return flat + path.item;
}

std::optional<CategoryIndexPath> CategoryView::indexPath(int flat) const {
    if (flat < 0) return std::nullopt;
    // Subtracts each row's count until the number falls inside a row: 10 leaves 6 after row 0 and
    // 1 after row 1, giving {1, 1}. Numbers beyond the three rows give nullopt.
    for (int r = 0; r < 3; ++r) {
        const int n = static_cast<int>(rows_[r].size());
        if (flat < n) return CategoryIndexPath{r, flat};
        flat -= n;
    }
    return std::nullopt;
}

int CategoryView::numberOfItems(CollectionView&) {
    int n = 0;
    for (const auto& row : rows_) n += static_cast<int>(row.size());
    return n;
}

CollectionViewCell* CategoryView::cellForItem(CollectionView& view, int index) {
    auto* cell = view.dequeueReusableCell<CategoryCell>("CategoryCell", index);
    if (auto path = indexPath(index)) {
        cell->configureCategoryCell(rows_[path->section][path->item]);
        // The look is rebuilt from selectedIndex on every dequeue, which is why a reload is what
        // applies a changed selection.
        cell->applySelectedLook(selectedIndex == path);
    }
    return cell;
}

void CategoryView::didSelectItem(CollectionView& view, int index) {
    if (!shouldAllowSelection) return;
    const auto path = indexPath(index);
    if (!path) return;
    // The search callback runs before any tag changes look.
    if (actionStartSearch)
        actionStartSearch(QString::fromStdString(rows_[path->section][path->item].title), *path);
    // The previous tag is unstyled and the tapped one styled at once, before the reload below
    // redraws every cell from selectedIndex.
    if (selectedIndex) {
        if (auto* old = dynamic_cast<CategoryCell*>(view.cellForItem(flatIndex(*selectedIndex))))
            old->applySelectedLook(false);
    }
    if (auto* tapped = dynamic_cast<CategoryCell*>(view.cellForItem(index))) tapped->applySelectedLook(true);
    selectedIndex = path;
    reloadTags();
}

void CategoryView::scrollToSelectedCategory() {
    if (!selectedIndex) return;
    // A stale or out-of-range selection leaves the scroll position alone.
    if (selectedIndex->section < 0 || selectedIndex->section > 2 || selectedIndex->item < 0 ||
        selectedIndex->item >= static_cast<int>(rows_[selectedIndex->section].size()))
        return;
    const QRectF frame = cateCollectionView_->frameForItem(flatIndex(*selectedIndex));
    const double visible = cateScrollView_->viewport()->width();
    const double tagX = frame.x() + cateCollectionView_->contentInset().left();
    // Centres the tag in the viewport. A frame at x 300 with a 16 inset, 110 wide, in a 400-wide
    // view gives 316 − 145 = 171.
    double x = tagX - (visible - frame.width()) / 2;
    x = std::min(x, static_cast<double>(contentWidth_) - visible);
    // The maximum is applied last, so content narrower than the viewport scrolls to 0 instead of
    // going negative.
    x = std::max(x, 0.0);
    cateScrollView_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(x)));
}

}  // namespace vireloom
