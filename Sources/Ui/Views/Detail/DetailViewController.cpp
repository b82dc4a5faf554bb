#include "DetailViewController.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Platform/Anchors.h"
#include "Platform/NavigationController.h"
#include "Platform/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "ViewModels/LibraryViewModel.h"
#include "Views/Components/Header/ScreenHeaderDetail.h"
#include "Views/Detail/DetailViewControllerDelegate.h"

namespace vireloom {

void DetailViewController::openReader(ViewController& presenter, const BookModel& book) {
    auto detail = std::make_shared<DetailViewController>();
    detail->isCover = false;
    detail->bookModel = book;
    detail->currentIndex = book.lastReadChapter;
    detail->isReadMode = true;
    auto nav = std::make_shared<NavigationController>(detail);
    nav->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    presenter.present(nav, true);
}

void DetailViewController::setupViews() {
    BaseViewController::setupViews();
    QWidget* root = view();
    ScreenHeaderDetail* header = screenHeaderDetail();
    header->setParent(root);
    Anchors(header).horizontalEdges(root);
    Anchors(header).top(topOf(root));
    Anchors(header).height(scaled(50));
    header->show();

    scrollArea_ = new QScrollArea(root);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    // Scrolled by touch or wheel, like the phone's pages: no bars.
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    QPalette cream = page->palette();
    cream.setColor(QPalette::Window, colorCream());
    page->setPalette(cream);
    page->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(page);
    const int inset = static_cast<int>(scaled(20));
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(inset);
    chapterTitleLabel_ = new QLabel(page);
    chapterContentLabel_ = new QLabel(page);
    // The AI's text is shown as it came, never interpreted.
    for (QLabel* label : {chapterTitleLabel_, chapterContentLabel_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        setTextColor(label, colorNearBlack());
        column->addWidget(label);
    }
    chapterTitleLabel_->setFont(appFont(22, FontStyle::Bold));
    chapterContentLabel_->setFont(appFont(16, FontStyle::Regular));
    column->addStretch(1);
    scrollArea_->setWidget(page);
    scrollArea_->viewport()->setPalette(cream);
    Anchors(scrollArea_).horizontalEdges(root);
    Anchors(scrollArea_).top(bottomOf(header));
    Anchors(scrollArea_).bottom(bottomOf(root));
    scrollArea_->show();

    reloadBookFromLibrary();
}

void DetailViewController::setupRx() {
    BaseViewController::setupRx();
    QPointer<DetailViewController> self(this);
    screenHeaderDetail()->closeAction = [self] {
        if (self) self->closeDetail();
    };
}

void DetailViewController::reloadBookFromLibrary() {
    if (!bookModel) return;
    const auto library = LibraryViewModel::shared()->modelManager.libraryPublisher.value();
    auto stored = std::find_if(library.begin(), library.end(), [&](const BookModel& b) { return b.id == bookModel->id; });
    if (stored == library.end()) return;
    bookModel = *stored;
    chapterArr_ = stored->chapters;
    showCurrentChapter();
    LibraryViewModel::shared()->modelManager.markBookOpened(stored->id);
}

void DetailViewController::showCurrentChapter() {
    screenHeaderDetail()->titleLabel()->setText(bookModel ? QString::fromStdString(bookModel->title) : QString());
    if (currentIndex < 0 || currentIndex >= static_cast<std::int64_t>(chapterArr_.size())) {
        chapterTitleLabel_->clear();
        chapterContentLabel_->clear();
        return;
    }
    const ChapterModel& chapter = chapterArr_[static_cast<std::size_t>(currentIndex)];
    chapterTitleLabel_->setText(QString::fromStdString(chapter.title));
    chapterContentLabel_->setText(QString::fromStdString(chapter.content));
}

void DetailViewController::closeDetail() {
    auto opener = updateDelegate.lock();
    if (opener && bookModel) opener->detailDidClose(bookModel->chapters);
    dismiss(true);
}

void DetailViewController::summarizingDidFinish() {
    if (isViewLoaded()) reloadBookFromLibrary();
}

void DetailViewController::openSupportMail(const QString& description, const QString& code) {
    QPointer<DetailViewController> self(this);
    sharedSchedulers().main->schedule([self, description, code] {
        if (self) self->sendSupportMail(description, code);
    });
}

}  // namespace vireloom
