/*
 * Runs the cover picker: a header with a close button above a scrolling three-column grid of the
 * built-in covers. The controller is both the grid's data source and its delegate, and coverNames,
 * rebuilt on every call, gives both the item count and the name for each index. Selecting an item
 * passes its name to the delegate, if one is set, and then dismisses the picker. Closing from the
 * header dismisses it without a choice.
 */
#include "CoverBookViewController.h"

#include <QPointer>

#include "Components/Header/ScreenHeader.h"
#include "Framework/Anchors.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Framework/LayoutHelpers.h"
#include "Views/Overview/CoverBookCell.h"
#include "Views/Overview/CoverBookViewDelegate.h"

namespace vireloom {

namespace {
const QString kCellId = "CoverBookCell";
}

QStringList CoverBookViewController::coverNames() {
    QStringList names;
    // Names run from book_sample_1 to book_sample_13, so grid index 0 is book_sample_1.
    for (int i = 1; i <= 13; ++i) names << QString("book_sample_%1").arg(i);
    return names;
}

void CoverBookViewController::setupViews() {
    BaseViewController::setupViews();
    QWidget* root = view();
    ScreenHeader* header = screenHeader();
    header->setParent(root);
    header->setupHeader("Select Book Cover", false, false);
    header->show();
    auto layout = std::make_shared<FlowLayout>();
    // Each item is the scaled 393 width less 32 for the two 16 section insets and 28 for the two
    // 14 gaps, split over three columns. If scaled() returns its argument, that is (393 - 60) / 3
    // = 111 wide.
    layout->setItemSize({(scaled(393) - 32 - 28) / 3, 156});
    layout->setMinimumLineSpacing(14);
    layout->setMinimumInteritemSpacing(14);
    // The grid spans the window, its columns 16 in from its sides: the bar on its right edge lies in
    // that margin, clear of the third column.
    layout->setSectionInset(QMarginsF(16, 0, 16, 0));
    coverBookCollectionView_ = new CollectionView(layout, root);
    coverBookCollectionView_->registerCell<CoverBookCell>(kCellId);
    coverBookCollectionView_->setContentInset(QMarginsF(0, 10, 0, 10));
    coverBookCollectionView_->setDataSource(this);
    coverBookCollectionView_->setDelegate(this);
    coverBookCollectionView_->show();
    Anchors(header).top(topOf(root), 10);
    Anchors(header).horizontalEdges(root);
    Anchors(header).height(56);
    Anchors(coverBookCollectionView_).top(bottomOf(header));
    Anchors(coverBookCollectionView_).horizontalEdges(root);
    Anchors(coverBookCollectionView_).bottom(bottomOf(root));
}

void CoverBookViewController::setupRx() {
    BaseViewController::setupRx();
    QPointer<CoverBookViewController> self(this);
    // Through the QPointer, a close that arrives after the picker is destroyed does nothing.
    screenHeader()->closeAction = [self] {
        if (self) self->dismiss(true);
    };
}

void CoverBookViewController::selectCover(int row) {
    const QStringList names = coverNames();
    // An index outside the list neither notifies the delegate nor dismisses.
    if (row < 0 || row >= names.size()) return;
    if (delegate) delegate->didSelectCover(names.at(row));
    dismiss(true);
}

int CoverBookViewController::numberOfItems(CollectionView&) { return static_cast<int>(coverNames().size()); }

CollectionViewCell* CoverBookViewController::cellForItem(CollectionView& view, int index) {
    CollectionViewCell* dequeued = view.dequeueReusableCell(kCellId, index);
    // A dequeued cell that is not a CoverBookCell is returned unconfigured.
    if (auto* cell = qobject_cast<CoverBookCell*>(dequeued)) cell->configure(coverNames().at(index), titleBook, authorBook);
    return dequeued;
}

// A tap follows the same path as selectCover, so it notifies the delegate and then closes the
// picker.
void CoverBookViewController::didSelectItem(CollectionView&, int index) { selectCover(index); }

}  // namespace vireloom
