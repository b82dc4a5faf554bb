/*
 * Shows a "Reading Mode" title above a horizontal row of swatches, one for each entry of
 * colorMode. The view is its own data source and delegate, so the item count, the cell contents
 * and the reported taps all index the same colorMode list. Other code selects a swatch through
 * selectColorMode. Taps go out through onClickItem, and applyModeTitleColor recolours only the
 * title.
 */
#include "ReadingModeView.h"

#include <QLabel>
#include <cmath>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Framework/LayoutHelpers.h"
#include "Views/Detail/ColorModeCell.h"

namespace vireloom {

namespace {
// The same id registers the cell class and dequeues it, so both must stay in step.
const QString kCellId = "ColorModeCell";
}

ReadingModeView::ReadingModeView(QWidget* parent) : QWidget(parent), titleLabel_(new QLabel(this)) {
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(18, FontStyle::Bold));
    setTextAndColor(titleLabel_, "Reading Mode", colorNearBlack());
    auto layout = std::make_shared<FlowLayout>();
    layout->setScrollDirection(ScrollDirection::horizontal);
    layout->setItemSize({50, 59});
    layout->setMinimumLineSpacing(scaled(12));
    layout->setMinimumInteritemSpacing(0);
    colorModeCollectionView_ = new CollectionView(layout, this);
    colorModeCollectionView_->registerCell<ColorModeCell>(kCellId);
    colorModeCollectionView_->setDataSource(this);
    colorModeCollectionView_->setDelegate(this);

    // The fixed height below is built from this value: title, an 8 gap and the 59 row. For
    // example, a 21.5 title gives ceil(88.5) = 89. Changing the gap at 81 or the height at 83
    // means changing 84 too.
    const double titleHeight = titleLabel_->sizeHint().height();
    Anchors(titleLabel_).top(topOf(this));
    Anchors(titleLabel_).horizontalEdges(this, 20);
    Anchors(titleLabel_).height(titleHeight);
    Anchors(colorModeCollectionView_).top(bottomOf(titleLabel_), 8);
    Anchors(colorModeCollectionView_).horizontalEdges(this, 20);
    Anchors(colorModeCollectionView_).height(59);
    setFixedHeight(static_cast<int>(std::ceil(titleHeight + 8 + 59)));
}

void ReadingModeView::selectColorMode(const QString& mode) {
    // indexOf returns -1 for a name not in the list, such as "sepia", and that case returns before
    // touching the row.
    const int index = static_cast<int>(colorMode.indexOf(mode));
    if (index < 0) return;
    colorModeCollectionView_->selectItem(index, false, ScrollPosition::centeredHorizontally);
}

void ReadingModeView::applyModeTitleColor(const QString& mode) {
    // A name with no theme leaves the title colour as it was.
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    setTextColor(titleLabel_, theme->text);
}

int ReadingModeView::numberOfItems(CollectionView&) { return static_cast<int>(colorMode.size()); }

CollectionViewCell* ReadingModeView::cellForItem(CollectionView& view, int index) {
    CollectionViewCell* dequeued = view.dequeueReusableCell(kCellId, index);
    // A dequeued cell of another class is returned unconfigured.
    if (auto* cell = qobject_cast<ColorModeCell*>(dequeued)) cell->configure(colorMode.at(index));
    return dequeued;
}

void ReadingModeView::didSelectItem(CollectionView&, int index) {
    // The index comes from the same list that numberOfItems counted, so it maps straight back to a
    // mode name.
    if (onClickItem) onClickItem(colorMode.at(index));
}

}  // namespace vireloom
