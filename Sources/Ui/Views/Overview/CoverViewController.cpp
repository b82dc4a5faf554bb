/*
 * Drives the overview page of a library book. setupViews builds a scrolling column (thumbnail,
 * facts, about text, chapter rows) over a tinted backdrop, plus a fixed bottom bar, and fills them
 * once through configureCover. setupRx wires the buttons, the popup, the chapter rows and library
 * updates. Reads go through currentBook or libraryBook, so the library's stored copy wins over
 * bookModel, which otherwise supplies the id and a fallback. The page presents the reader, the
 * summarizer and the cover picker as their delegate. Their callbacks refresh the rows, the
 * progress or the cover, and deletion waits for a confirmation popup.
 */
#include "CoverViewController.h"

#include "Managers/MiniPlayerManager.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Components/Others/ImageView.h"
#include "Components/Others/LineProgressView.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "Components/Popup/NotificationPopupType.h"
#include "Extensions/AppFonts.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/EscapeKey.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/NavigationController.h"
#include "Framework/TapStream.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "ViewModels/DetailViewModel.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Overview/AboutBookView.h"
#include "Views/Overview/BasicInfoBookView.h"
#include "Views/Overview/ChapterBookSum.h"
#include "Views/Overview/CoverBookViewController.h"
#include "Views/Overview/ThumbBookSumarizeView.h"
#include "Views/Summarize/SummarizingViewController.h"

namespace vireloom {

namespace {
void styleModeButton(MainButton* button, const QString& title, const QString& icon) {
    // The title ends 8 before the icon.
    button->setTextWithIcon(title, colorOffWhite(), AppImage::named(icon), colorNearBlack(), -8);
    button->textLeftLabel()->setFont(appFont(18, FontStyle::Bold));
    setCornerRadius(button, 30);
}
}  // namespace

// The view model is created with the controller; every book lookup and library change on this page
// goes through it.
CoverViewController::CoverViewController() : viewModel_(std::make_shared<DetailViewModel>()) {}

CoverViewController::~CoverViewController() = default;

void CoverViewController::setupViews() {
    BaseViewController::setupViews();
    QWidget* root = view();
    secondBgView_ = new RoundedView(root);
    secondBgView_->setBackgroundColor(colorBone());
    // Both scroll bars are hidden, but the content still scrolls. widgetResizable keeps
    // contentView_ as wide as the viewport, so sections wrap instead of overflowing sideways.
    scrollView_ = new QScrollArea(root);
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setWidgetResizable(true);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // contentView_ and the sections are created without a parent. The layout reparents the
    // sections to contentView_, and setWidget reparents contentView_ into the scroll area.
    contentView_ = new QWidget;
    fillBackground(contentView_, colorCream());
    thumbBookSumarizeView_ = new ThumbBookSumarizeView;
    basicInfoBookView_ = new BasicInfoBookView;
    aboutBookView_ = new AboutBookView;
    chapterBookSum_ = new ChapterBookSum;
    auto* column = new QVBoxLayout(contentView_);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    column->addWidget(thumbBookSumarizeView_);
    column->addSpacing(16);
    column->addWidget(basicInfoBookView_);
    column->addSpacing(20);
    column->addWidget(aboutBookView_);
    column->addSpacing(20);
    column->addWidget(chapterBookSum_);
    // The stretch takes up spare height, so the sections stay packed at the top when the content
    // is shorter than the viewport.
    column->addStretch(1);
    scrollView_->setWidget(contentView_);

    contentBottomView_ = new RoundedView(root);
    contentBottomView_->setBackgroundColor(colorCream());
    bottomLineView_ = new RoundedView(contentBottomView_);
    bottomLineView_->setBackgroundColor(colorLightGray());
    continueSumButton_ = new MainButton(contentBottomView_);
    continueSumButton_->setCenterText("Continue summarizing", colorOffWhite(), colorInk(), 18);
    deleteButton_ = new SymbolButton(contentBottomView_);
    deleteButton_->setSymbol(AppImage::named("ic_trash"), 35, colorBone(), 30);
    nameIconButton(deleteButton_, "Delete book");
    readButton_ = new MainButton(contentBottomView_);
    styleModeButton(readButton_, "Read", "ic_read");
    listenButton_ = new MainButton(contentBottomView_);
    styleModeButton(listenButton_, "Listen", "ic_listen");
    backButton_ = new SymbolButton(root);
    backButton_->setSymbol(AppImage::named("ic_chevron_left"), 24);
    nameIconButton(backButton_, "Back");
    EscapeKey::markCloseButton(backButton_);
    coverBookButton_ = new SymbolButton(root);
    coverBookButton_->setSymbol(AppImage::named("ic_cover_book"), 24);
    nameIconButton(coverBookButton_, "Book cover");
    // placePopups runs after the page's own views are created; the popups are raised once
    // everything is shown.
    placePopups();

    Anchors(secondBgView_).top(topOf(root));
    Anchors(secondBgView_).horizontalEdges(root);
    Anchors(secondBgView_).height(scaled(350));
    Anchors(backButton_).left(leftOf(root), scaled(16));
    Anchors(backButton_).top(topOf(root));
    Anchors(backButton_).size(scaled(40), scaled(40));
    Anchors(coverBookButton_).right(rightOf(root), -scaled(16));
    Anchors(coverBookButton_).top(topOf(root));
    Anchors(coverBookButton_).size(scaled(40), scaled(40));
    Anchors(scrollView_).top(topOf(root));
    Anchors(scrollView_).horizontalEdges(root);
    // The scroll area ends where the bottom bar begins, so no content scrolls underneath the bar.
    Anchors(scrollView_).bottom(topOf(contentBottomView_));
    Anchors(contentBottomView_).bottom(bottomOf(root));
    Anchors(contentBottomView_).horizontalEdges(root);
    // bottomHeight_ and continueHeight_ keep their constraints so refreshCoverProgress can shrink
    // the bar once summarising is done.
    bottomHeight_ = Anchors(contentBottomView_).height(scaled(160));
    Anchors(bottomLineView_).top(topOf(contentBottomView_));
    Anchors(bottomLineView_).horizontalEdges(contentBottomView_);
    Anchors(bottomLineView_).height(scaled(1));
    Anchors(continueSumButton_).horizontalEdges(contentBottomView_, scaled(16));
    // Continue summarizing stacks 15 above the delete button. Listen and Read are centred on the
    // delete button's row.
    Anchors(continueSumButton_).bottom(topOf(deleteButton_), -scaled(15));
    continueHeight_ = Anchors(continueSumButton_).height(60);
    Anchors(deleteButton_).left(leftOf(contentBottomView_), scaled(20));
    Anchors(deleteButton_).bottom(bottomOf(contentBottomView_), -scaled(15));
    Anchors(deleteButton_).size(60, 60);
    // The design's 143-wide buttons do not fit beside the delete button: Listen and Read share the
    // room between it and the trailing margin.
    const double modeWidth = (scaled(393) - scaled(20) - 60 - 2 * scaled(12) - scaled(20)) / 2;
    // If scaled() returns its argument, modeWidth = (393 - 20 - 60 - 24 - 20) / 2 = 134.5: the
    // leading margin, the delete button, two 12 gaps and the trailing margin come off the width.
    Anchors(readButton_).right(rightOf(contentBottomView_), -scaled(20));
    Anchors(readButton_).centerY(centerYOf(deleteButton_));
    Anchors(readButton_).size(modeWidth, 60);
    Anchors(listenButton_).left(rightOf(deleteButton_), scaled(12));
    Anchors(listenButton_).centerY(centerYOf(deleteButton_));
    Anchors(listenButton_).size(modeWidth, 60);
    for (QWidget* w : {static_cast<QWidget*>(secondBgView_), static_cast<QWidget*>(scrollView_),
                       static_cast<QWidget*>(contentBottomView_), static_cast<QWidget*>(backButton_),
                       static_cast<QWidget*>(coverBookButton_)})
        w->show();
    // Raised last so both popups sit above every view on the page.
    notiPopup()->raise();
    errorPopup()->raise();
    // configureCover writes into the sections just built, so it has to come last. Without
    // bookModel they stay blank.
    configureCover();
}

std::optional<BookModel> CoverViewController::currentBook() const {
    // Without bookModel there is no book. Otherwise the library's stored copy is used, and
    // bookModel is the fallback, e.g. for a book no longer in the library.
    if (!bookModel) return std::nullopt;
    if (auto stored = viewModel_->libraryBook(bookModel->id)) return stored;
    return bookModel;
}

void CoverViewController::reloadChapterRows() {
    const auto book = currentBook();
    // chapterBookSum_ is null until setupViews, so a call before the view loads does nothing.
    if (!book || !chapterBookSum_) return;
    // chapterArr_ keeps the chapters last handed to the rows, exposed through chapterArr().
    chapterArr_ = book->chapters;
    chapterBookSum_->reloadChapterRows(chapterArr_, *book);
}

void CoverViewController::configureCover() {
    const auto current = currentBook();
    if (!current) return;
    const BookModel& book = *current;
    // The count comes from the chapters vector, e.g. 12 chapters gives "12 chapters".
    basicInfoBookView_->countChapLabel()->setText(QString::number(book.chapters.size()) + " chapters");
    basicInfoBookView_->titleBookLabel()->setText(QString::fromStdString(book.title));
    basicInfoBookView_->authorBookLabel()->setText(QString::fromStdString(book.author));
    basicInfoBookView_->subtitleBookLabel()->setText(QString::fromStdString(book.subtitle));
    aboutBookView_->aboutContentLabel()->setText(QString::fromStdString(book.introduction));
    thumbBookSumarizeView_->configureThumb(QString::fromStdString(book.thumb), QString::fromStdString(book.title),
                                           QString::fromStdString(book.author));
    reloadChapterRows();
}

void CoverViewController::setupRx() {
    BaseViewController::setupRx();
    QPointer<CoverViewController> self(this);
    // The popup callbacks hold a QPointer, so they do nothing once the page is destroyed.
    notiPopup()->hidePopupAction = [self] {
        if (self) self->notiPopup()->hide();
    };
    notiPopup()->acceptAction = [self] {
        if (self) self->handleCoverPopupAccept();
    };
    // bind subscribes to a button's throttled taps; the action gets the live controller and is
    // skipped once it is gone. Each subscription ends with disposeBag_.
    auto bind = [&](QAbstractButton* button, std::function<void(CoverViewController*)> act) {
        throttledTaps(tapStream(button))
            .subscribe([self, act](const Unit&) {
                if (self) act(self.data());
            })
            .disposed(disposeBag_);
    };
    bind(backButton_, [](CoverViewController* s) {
        if (auto* nav = s->navigationController()) nav->popViewController(true);
    });
    bind(coverBookButton_, [](CoverViewController* s) { s->openCoverPicker(); });
    bind(readButton_, [](CoverViewController* s) { s->openReader(true); });
    bind(listenButton_, [](CoverViewController* s) { s->openReader(false); });
    bind(continueSumButton_, [](CoverViewController* s) { s->continueSummarizing(); });
    bind(deleteButton_, [](CoverViewController* s) { s->confirmDelete(); });
    // Each library snapshot, observed on the main scheduler, refreshes only the progress and the
    // bottom bar, not the chapter rows.
    viewModel_->modelManager.libraryPublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([self](const LibrarySnapshot&) {
            if (self) self->refreshCoverProgress();
        })
        .disposed(disposeBag_);
    // A tapped row's index opens the reader at that chapter in read mode.
    chapterBookSum_->onNavigateAction = [self](int index) {
        if (self) self->openChapter(index);
    };
}

void CoverViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Runs on every appearance, including returning from the reader, so the mini player stays
    // hidden on this page.
    hideMiniPlayer();
}

void CoverViewController::hideMiniPlayer() { MiniPlayerManager::shared().setMiniPlayerHidden(true); }

void CoverViewController::refreshCoverProgress() {
    if (!bookModel) return;
    // Only a stored copy has progress, so a book missing from the library leaves the progress and
    // bar as they were.
    const auto copy = viewModel_->libraryBook(bookModel->id);
    if (!copy) return;
    const float percent = copy->lastReadPercent;
    // The bar's width is the scaled design width less 32, and percent is the copy's
    // lastReadPercent.
    basicInfoBookView_->progressView()->setProgress(scaled(393) - 32, percent);
    basicInfoBookView_->progressLabel()->setText(QString::fromStdString(DetailViewModel::progressText(percent)));
    continueSumButton_->setVisible(!copy->isDoneSummarise);
    // Once summarising is done, Continue is hidden and its height set to 0. The bar shrinks from
    // scaled(160) to scaled(90), leaving delete, Listen and Read.
    bottomHeight_->setConstant(copy->isDoneSummarise ? scaled(90) : scaled(160));
    continueHeight_->setConstant(copy->isDoneSummarise ? 0 : 60);
}

void CoverViewController::presentDetail(const BookModel& book, std::int64_t index, bool readMode) {
    auto detail = std::make_shared<DetailViewController>();
    // shared_from_this requires this controller to be owned by a std::shared_ptr when this runs.
    // The cast succeeds because the class derives from DetailViewControllerDelegate.
    detail->updateDelegate = std::dynamic_pointer_cast<DetailViewControllerDelegate>(shared_from_this());
    detail->isCover = true;
    detail->bookModel = book;
    detail->currentIndex = index;
    detail->isReadMode = readMode;
    auto nav = std::make_shared<NavigationController>(detail);
    // The reader is wrapped in its own navigation controller and covers the whole screen over this
    // page.
    nav->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    present(nav, true);
}

void CoverViewController::openReader(bool readMode) {
    if (!bookModel) return;
    // Read and Listen need the stored copy, since they resume at its lastReadChapter; readMode is
    // true for Read and false for Listen.
    const auto copy = viewModel_->libraryBook(bookModel->id);
    if (!copy) return;
    presentDetail(*copy, copy->lastReadChapter, readMode);
}

void CoverViewController::openChapter(int index) {
    // Unlike openReader, this also works from the bookModel fallback when the library has no copy.
    if (const auto book = currentBook()) presentDetail(*book, index, true);
}

void CoverViewController::continueSummarizing() {
    const auto book = currentBook();
    if (!book) return;
    auto screen = SummarizingViewController::make(
        *book, false, std::dynamic_pointer_cast<SummarizingDelegate>(shared_from_this()));
    // The mini player is hidden before the summarizer is presented.
    hideMiniPlayer();
    present(screen, true);
}

void CoverViewController::openCoverPicker() {
    if (!bookModel) return;
    auto picker = std::make_shared<CoverBookViewController>();
    picker->delegate = std::dynamic_pointer_cast<CoverBookViewDelegate>(shared_from_this());
    // The picker's title and author come from bookModel, not from the library copy.
    picker->titleBook = QString::fromStdString(bookModel->title);
    picker->authorBook = QString::fromStdString(bookModel->author);
    present(picker, true);
}

// Only asks for confirmation; the book is removed in handleCoverPopupAccept.
void CoverViewController::confirmDelete() { showNotificationPopup(NotificationPopupType::deleteBook); }

void CoverViewController::handleCoverPopupAccept() {
    // Accepting a popup of any other type just closes it.
    if (currentPopupType() != NotificationPopupType::deleteBook) {
        notiPopup()->hide();
        return;
    }
    if (!bookModel) return;
    notiPopup()->hide();
    // The book is removed from the library first, then the page pops back without refreshing
    // itself.
    viewModel_->modelManager.removeBookFromLibrary(bookModel->id);
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void CoverViewController::summarizingDidFinish() {
    // Both refreshes write into views built in setupViews, so they wait until the view is loaded.
    if (!bookModel || !isViewLoaded()) return;
    reloadChapterRows();
    refreshCoverProgress();
}

void CoverViewController::openSupportMail(const QString& description, const QString& code) {
    QPointer<CoverViewController> self(this);
    // The mail is sent later on the main scheduler; if the page is gone by then, the QPointer
    // skips it.
    sharedSchedulers().main->schedule([self, description, code] {
        if (self) self->sendSupportMail(description, code);
    });
}

void CoverViewController::detailDidClose(const std::vector<ChapterModel>&) {
    // The reader saves what it changed; the rows follow the library's copy.
    if (isViewLoaded()) reloadChapterRows();
}

void CoverViewController::didSelectCover(const QString& imageName) {
    // The new cover is shown at once and then stored as the library book's thumb; without
    // bookModel only the display changes.
    thumbBookSumarizeView_->setCover(imageName);
    if (bookModel) viewModel_->modelManager.setLibraryBookThumb(bookModel->id, imageName.toStdString());
}

}  // namespace vireloom
