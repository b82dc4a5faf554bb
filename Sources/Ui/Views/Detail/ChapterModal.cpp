/*
 * Builds the "Chapters" bottom sheet: a header over a list of ChapterModalCell rows drawn from
 * chaptersArr. The sheet is the list's own data source and delegate, so chaptersArr must hold the
 * chapters before the list loads; row heights come from ChapterModalCell::heightFor for each title
 * at the list's current width. Reading-mode changes arrive through observeReadingMode:
 * applyReadingMode stores the mode name, reloads the rows so cellForItem hands them the new name,
 * and repaints the sheet from that mode's theme. A row tap reports its index to the weakly held
 * delegate and then dismisses the sheet.
 */
#include "ChapterModal.h"

#include <QPointer>
#include <QWidget>

#include "Components/Header/ScreenHeader.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/ListView.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "ViewModels/DetailViewModel.h"
#include "Views/Detail/ChapterModalCell.h"
#include "Views/Detail/SelectChapterDelegate.h"

namespace vireloom {

namespace {
// Used both to register and to dequeue ChapterModalCell. The two must match, or cellForItem's cast
// fails and it returns an unconfigured row.
const QString kCellId = "ChapterModalCell";

}  // namespace

// The sheet starts cream; the first reading mode that arrives replaces it with that theme's page
// colour.
ChapterModal::ChapterModal() : background_(colorCream()), detailViewModel_(std::make_shared<DetailViewModel>()) {}

ChapterModal::~ChapterModal() = default;

// As tall as the window allows, 35 from its top.
double ChapterModal::shortFormHeight() const { return 0; }
double ChapterModal::longFormHeight() const { return 0; }

// Starts from the base sheet's options and changes only the top offset.
BottomSheetOptions ChapterModal::bottomSheetOptions() const {
    BottomSheetOptions o = ModalBaseViewController::bottomSheetOptions();
    o.topOffset = 35;
    return o;
}

void ChapterModal::setupViews() {
    QWidget* root = view();
    fillBackground(root, background_);
    ScreenHeader* header = screenHeader();
    header->setParent(root);
    header->setupHeader("Chapters", false, true);
    header->show();
    chapterTableView_ = new ListView(root);
    chapterTableView_->registerCell<ChapterModalCell>(kCellId);
    chapterTableView_->setDataSource(this);
    chapterTableView_->setDelegate(this);
    // The height callback can outlive the sheet. The QPointer makes it fall back to 44 once the
    // sheet is gone, and the same fallback covers an index outside chaptersArr.
    QPointer<ChapterModal> self(this);
    chapterTableView_->setRowHeightProvider([self](int index) {
        if (!self || index < 0 || index >= static_cast<int>(self->chaptersArr.size())) return 44.0;
        return ChapterModalCell::heightFor(QString::fromStdString(self->chaptersArr[static_cast<std::size_t>(index)].title),
                                           self->chapterTableView_->width());
    });
    // A 10-point inset keeps the first row clear of the list's top edge.
    chapterTableView_->setContentInset(QMarginsF(0, 10, 0, 0));
    chapterTableView_->show();

    // The header sits 15 below the top and is 50 tall. The list starts 24 below the header, is
    // inset 16 on each side, and runs to the bottom.
    Anchors(header).top(topOf(root), scaled(15));
    Anchors(header).horizontalEdges(root);
    Anchors(header).height(50);
    Anchors(chapterTableView_).top(bottomOf(header), scaled(24));
    Anchors(chapterTableView_).horizontalEdges(root, scaled(16));
    Anchors(chapterTableView_).bottom(bottomOf(root));
}

void ChapterModal::setupRx() {
    bindModalHeaderButtons();
    QPointer<ChapterModal> self(this);
    // The subscription lasts as long as disposeBag_, so theme changes keep reaching the sheet
    // while it exists.
    observeReadingMode(detailViewModel_->modelManager, this, [this](const QString& mode) { applyReadingMode(mode); })
        .disposed(disposeBag_);
}

void ChapterModal::applyReadingMode(const QString& mode) {
    // Stored before the reload so that every row rebuilt by reloadData gets the new mode.
    modeColor_ = mode;
    screenHeader()->applyReadingMode(mode);
    if (chapterTableView_) chapterTableView_->reloadData();
    const ReaderTheme* theme = readerThemeOrLog(mode);
    // For a mode with no theme, the header and rows still get the name, but the sheet's background
    // stays as it was.
    if (!theme) return;
    background_ = theme->page;
    fillBackground(view(), background_);
}

int ChapterModal::numberOfItems(CollectionView&) { return static_cast<int>(chaptersArr.size()); }

CollectionViewCell* ChapterModal::cellForItem(CollectionView& view, int index) {
    CollectionViewCell* dequeued = view.dequeueReusableCell(kCellId, index);
    auto* row = qobject_cast<ChapterModalCell*>(dequeued);
    if (!row) return dequeued;
    // The index is within chaptersArr because numberOfItems reports its size.
    const ChapterModel& chapter = chaptersArr[static_cast<std::size_t>(index)];
    row->configure(QString::fromStdString(chapter.title), chapter.isDoneSummarise);
    row->applyReadingMode(modeColor_);
    return row;
}

void ChapterModal::didSelectItem(CollectionView&, int index) {
    // The sheet closes even when the delegate has already expired; the tap is then simply dropped.
    if (auto delegate = seleteDelegate.lock()) delegate->selectChapter(index);
    dismiss(true);
}

}  // namespace vireloom
