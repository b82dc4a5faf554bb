/*
 * Shows a "What’s inside?" heading over a stack of chapter rows, which reloadChapterRows rebuilds
 * from a chapter list. Each row dims its button unless that chapter's summary is done. A tap on a
 * finished chapter first adds the book to the library if it is not there, then reports the row
 * index through onNavigateAction.
 */
#include "ChapterBookSum.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "Services/ModelManagerImpl.h"
#include "ViewModels/DetailViewModel.h"
#include "Views/Detail/ReadingMode.h"
#include "Views/Overview/ChapterSummarizeView.h"

namespace vireloom {

ChapterBookSum::ChapterBookSum(QWidget* parent)
    : QWidget(parent), whatInside_(new QLabel(this)), chapterStackView_(new QWidget(this)), stackLayout_(new QVBoxLayout) {
    whatInside_->setFont(appFont(20, FontStyle::Bold));
    setTextAndColor(whatInside_, "What’s inside?", colorNearBlack());
    chapterStackView_->setLayout(stackLayout_);
    stackLayout_->setContentsMargins(0, scaledPx(6), 0, scaledPx(6));
    stackLayout_->setSpacing(15);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(scaledPx(16), 0, scaledPx(16), scaledPx(16));
    column->setSpacing(scaledPx(15));
    column->addWidget(whatInside_);
    column->addWidget(chapterStackView_);
}

// Collects, in stack order, only the widgets in the stack that are chapter rows, skipping any
// other layout items.
std::vector<ChapterSummarizeView*> ChapterBookSum::rows() const {
    std::vector<ChapterSummarizeView*> rows;
    for (int i = 0; i < stackLayout_->count(); ++i)
        if (auto* row = qobject_cast<ChapterSummarizeView*>(stackLayout_->itemAt(i)->widget())) rows.push_back(row);
    return rows;
}

void ChapterBookSum::reloadChapterRows(const std::vector<ChapterModel>& chapters, const BookModel& book) {
    // Old rows are hidden at once and deleted on a later event-loop turn rather than immediately.
    // Each layout item itself is deleted now.
    while (QLayoutItem* item = stackLayout_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QPointer<ChapterBookSum> self(this);
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        auto* row = new ChapterSummarizeView(chapterStackView_);
        row->chapterLabel()->setText(QString::fromStdString(chapters[i].title));
        setViewAlpha(row->chapterButton(), chapters[i].isDoneSummarise ? 1.0 : 0.35);
        // Each tap handler captures copies of the book and chapter plus a guarded pointer, so a
        // tap after this view is gone does nothing.
        row->onButtonTapped = [self, book, chapter = chapters[i], index = static_cast<int>(i)] {
            if (self) self->handleRowTap(book, chapter, index);
        };
        stackLayout_->addWidget(row);
        row->show();
    }
    // The page's column and its scroller take the new rows' height now, not on a later turn.
    for (QWidget* w = this; w; w = w->parentWidget())
        if (w->layout()) w->layout()->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void ChapterBookSum::handleRowTap(const BookModel& book, const ChapterModel& chapter, int index) {
    // Taps on a book without an id, or on a chapter whose summary is not done, do nothing; this
    // matches the dimmed button.
    if (book.id.empty() || !chapter.isDoneSummarise) return;
    auto vm = DetailViewModel::shared();
    if (!vm->libraryBook(book.id)) vm->modelManager.addBookToLibrary(book);
    if (onNavigateAction) onNavigateAction(index);
}

}  // namespace vireloom
