/*
 * Runs the book reader screen: a header with a percentage and progress bar, a read page and a
 * listen page in the same area above a bottom control row, and full-window popups for sharing a
 * key idea, for unsummarised chapters and for audio loading. setupViews builds and lays out the
 * views, then refreshDetail loads the stored book; setupRx wires each child callback through a
 * guard that drops calls once the screen is gone. currentIndex and chapterArr_ are shared: both
 * pages read them, and their index callbacks write currentIndex back. The screen is also the
 * delegate for the chapter list, text settings and summarising screens, and it runs a first-run
 * guide that moves from the mode toggle to the generate-audio button.
 */
#include "DetailViewController.h"

#include "Extensions/ReaderTheme.h"
#include "Managers/MiniPlayerManager.h"
#include "Views/Audio/AudioChapterDetailView.h"
#include "Views/Audio/AudioControlView.h"
#include "Views/Audio/AudioPlayerView.h"
#include "Views/Audio/GenAudioView.h"
#include "Views/Audio/ListenDetailView.h"
#include "Views/Audio/LoadingAudioView.h"
#include "Views/Rating/RatingPopupController.h"

#include <QLabel>
#include <QPointer>
#include <algorithm>

#include "Components/Header/ScreenHeaderDetail.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LineProgressView.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SpotlightOverlay.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "Extensions/AppFonts.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/Anchors.h"
#include "Framework/ScrollingRoot.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/NavigationController.h"
#include "Framework/ScaleEffect.h"
#include "Framework/TapStream.h"
#include "Io/StoreResult.h"
#include "Managers/StoreNotice.h"
#include "Network/ChatTransport.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "ViewModels/DetailViewModel.h"
#include "Views/Detail/AdjustBottomView.h"
#include "Views/Detail/ChapterModal.h"
#include "Views/Detail/DetailViewControllerDelegate.h"
#include "Views/Detail/NotificationSumPopup.h"
#include "Views/Detail/PageControlView.h"
#include "Views/Detail/ReadDetailView.h"
#include "Views/Detail/ReadingMode.h"
#include "Views/Detail/SaveAndSharePopup.h"
#include "Views/Detail/SizeTextModal.h"
#include "Views/Detail/ToggleModeView.h"
#include "Views/Summarize/SummarizingViewController.h"

namespace vireloom {

namespace {
// The header and footer heights serve the layout, the full-screen toggle and shortestWindowHeight.
constexpr double kHeaderHeight = 126;
constexpr double kFooterHeight = 114;
constexpr double kFullScreenSeconds = 0.4;

RoundedView* makePlainView(QWidget* parent, const QColor& color) {
    auto* view = new RoundedView(parent);
    view->setBackgroundColor(color);
    return view;
}
}  // namespace

DetailViewController::DetailViewController()
    : viewModel_(std::make_shared<DetailViewModel>()),
      userDefault_(UserDefaultService::shared()),
      background_(colorCream()) {}

DetailViewController::~DetailViewController() = default;

// Opens the book at its last-read chapter in read mode, inside a navigation controller presented
// over the full screen.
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
    // The views must exist before refreshDetail, which configures them.
    buildViews();
    refreshDetail();
}

void DetailViewController::buildViews() {
    QWidget* root = view();
    topView_ = makePlainView(root, colorCream());
    ScreenHeaderDetail* header = screenHeaderDetail();
    header->setParent(topView_);
    progressFrame_ = makePlainView(topView_, colorCream());
    progressPercentLabel_ = new QLabel(progressFrame_);
    progressView_ = new LineProgressView(progressFrame_);
    readDetailView_ = new ReadDetailView(root);
    listenDetailView_ = new ListenDetailView(root);
    adjustBottomView_ = new AdjustBottomView(root);
    saveAndSharePopup_ = new SaveAndSharePopup(root);
    auto* generating = new LoadingAudioView(root);
    loadingView_ = generating;
    // The indicator belongs to the loading view, so showing and hiding that view can start and
    // stop the indicator.
    loadingIndicator_ = generating->loadingView();
    notiSumPopup_ = new NotificationSumPopup(root);
    placePopups();

    // 1.
    saveAndSharePopup_->hide();
    notiSumPopup_->hide();
    loadingView_->hide();
    // Both pages start hidden. setReadMode, deferred from refreshDetail, shows one of them.
    readDetailView_->hide();
    listenDetailView_->hide();
    // 2.
    progressPercentLabel_->setTextFormat(Qt::PlainText);
    progressPercentLabel_->setFont(appFont(16, FontStyle::Regular));
    setTextAndColor(progressPercentLabel_, "0% completed", colorDimGray());
    // 3. The bar waits for the guide while it is pending.
    adjustBottomView_->setAttribute(Qt::WA_TransparentForMouseEvents, userDefault_.isShowGuide());
    // 4. Back to front.
    topView_->lower();
    // Each raise goes above the previous one, so the error popup ends on top of the other
    // overlays.
    saveAndSharePopup_->raise();
    loadingView_->raise();
    notiSumPopup_->raise();
    notiPopup()->raise();
    errorPopup()->raise();
    header->show();

    // 5.
    Anchors(topView_).top(topOf(root));
    Anchors(topView_).horizontalEdges(root);
    // Kept so that toggleFullscreen can animate the header to zero height and back.
    headerHeightConstraint_ = Anchors(topView_).height(kHeaderHeight);
    Anchors(header).horizontalEdges(topView_);
    Anchors(header).bottom(bottomOf(topView_), -12);
    Anchors(header).height(55);
    Anchors(progressFrame_).centerY(centerYOf(header));
    Anchors(progressFrame_).left(leftOf(topView_), scaled(16));
    Anchors(progressFrame_).right(rightOf(topView_), -scaled(63));
    // At least 21 points, and tall enough for the descenders of "completed" above the bar.
    const int percentHeight = std::max(21, progressPercentLabel_->fontMetrics().height());
    // The extra 10 leaves room for the gap and the bar below the label.
    Anchors(progressFrame_).height(percentHeight + 10);
    Anchors(progressPercentLabel_).top(topOf(progressFrame_));
    Anchors(progressPercentLabel_).horizontalEdges(progressFrame_);
    Anchors(progressPercentLabel_).height(percentHeight);
    Anchors(progressView_).horizontalEdges(progressFrame_);
    Anchors(progressView_).top(bottomOf(progressPercentLabel_), scaled(5));
    Anchors(progressView_).height(scaled(5));
    // The frame shares its vertical band with the header, so it is raised to stay visible over the
    // header.
    progressFrame_->raise();
    // Both pages fill the same area between the top view and the bottom row; only one is shown at
    // a time.
    for (QWidget* page : {static_cast<QWidget*>(readDetailView_), static_cast<QWidget*>(listenDetailView_)}) {
        Anchors(page).top(bottomOf(topView_));
        Anchors(page).horizontalEdges(root);
        Anchors(page).bottom(topOf(adjustBottomView_));
    }
    Anchors(adjustBottomView_).horizontalEdges(root);
    Anchors(adjustBottomView_).bottom(bottomOf(root));
    // Kept so that toggleFullscreen can collapse the bottom row.
    footerHeightConstraint_ = Anchors(adjustBottomView_).height(kFooterHeight);
    Anchors(saveAndSharePopup_).edges(root);
    Anchors(loadingView_).edges(root);
    Anchors(notiSumPopup_).edges(root);
    // The bottom row and the overlays stay on the window while a short window's page scrolls.
    for (QWidget* pinned : {static_cast<QWidget*>(adjustBottomView_), static_cast<QWidget*>(saveAndSharePopup_),
                            static_cast<QWidget*>(loadingView_), static_cast<QWidget*>(notiSumPopup_)})
        pinToWindow(pinned);
}

void DetailViewController::setupRx() {
    BaseViewController::setupRx();
    bindErrorPopupActions();
    bindViews();
}

void DetailViewController::bindViews() {
    QPointer<DetailViewController> self(this);
    // guarded wraps a callback that takes the screen; the returned function forwards its arguments
    // only while the QPointer still points at a live screen.
    auto guarded = [self](auto f) {
        return [self, f](auto&&... args) {
            if (self) f(self.data(), std::forward<decltype(args)>(args)...);
        };
    };
    readDetailView_->tapAction = guarded([](DetailViewController* s) { s->toggleFullscreen(); });

    // Taps are throttled, so quick repeats of the close button give one close.
    throttledTaps(tapStream(screenHeaderDetail()->closeButton()))
        .subscribe([self](const Unit&) {
            if (self) self->closeDetail();
        })
        .disposed(disposeBag_);
    notiSumPopup_->hidePopupAction = guarded([](DetailViewController* s) { s->notiSumPopup_->hide(); });
    notiSumPopup_->acceptAction = guarded([](DetailViewController* s) {
        s->continueSummarizingAll();
        s->notiSumPopup_->hide();
    });

    saveAndSharePopup_->actionSave = guarded([](DetailViewController* s, const QImage& i) { s->saveKeyIdeaImage(i); });
    saveAndSharePopup_->actionShare = guarded([](DetailViewController* s, const QImage& i) { s->shareKeyIdeaImage(i); });
    saveAndSharePopup_->hidePopupAction = guarded([](DetailViewController* s) { s->saveAndSharePopup_->hide(); });
    readDetailView_->onChangeProgressAction = guarded([](DetailViewController* s, float i) { s->updateReadingProgress(i); });
    readDetailView_->copyAction = guarded([](DetailViewController* s, const QString& t) { s->copyToPasteboard(t); });
    readDetailView_->shareTextAction = guarded([](DetailViewController* s, const QString& t) { s->presentShareSheet(t); });
    readDetailView_->saveAndShareAction =
        guarded([](DetailViewController* s, const QString& title, const QString& author, const QString& idea) {
            s->showSaveAndSharePopup(title, author, idea);
        });
    // The read page reports a 64-bit index and the listen page an int; both write into
    // currentIndex.
    readDetailView_->onChangeIndexAction = guarded([](DetailViewController* s, std::int64_t i) { s->currentIndex = i; });
    readDetailView_->openSumPopupAction = guarded([](DetailViewController* s) { s->showChapterUnsummarizedPopup(); });
    listenDetailView_->onChangeProgressAction = guarded([](DetailViewController* s, float i) { s->updateReadingProgress(i); });
    listenDetailView_->onChangeIndexAction = guarded([](DetailViewController* s, int i) { s->currentIndex = i; });
    listenDetailView_->openSumPopupAction = guarded([](DetailViewController* s) { s->showChapterUnsummarizedPopup(); });
    listenDetailView_->genAudioAction = guarded([](DetailViewController* s) { s->requestChapterAudio(); });

    adjustBottomView_->changeMode = guarded([](DetailViewController* s, bool read) { s->setReadMode(read); });
    adjustBottomView_->openMenuChapter = guarded([](DetailViewController* s) { s->openChapterList(); });
    adjustBottomView_->openSetFontText = guarded([](DetailViewController* s) { s->openDisplaySettings(); });

    // Every themed part follows the reading mode for as long as disposeBag_ lives.
    observeReadingMode(viewModel_->modelManager, this, [this](const QString& mode) { applyReadingMode(mode); })
        .disposed(disposeBag_);
}

void DetailViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    QPointer<DetailViewController> self(this);
    // The guide appears 2 seconds after the screen appears, and only while it is still pending.
    // The back swipe is enabled 0.2 seconds after each appearance.
    if (userDefault_.isShowGuide())
        sharedSchedulers().main->scheduleAfter(2.0, [self] {
            if (self) self->showDetailGuide();
        });
    sharedSchedulers().main->scheduleAfter(0.2, [self] {
        if (self) self->enableBackSwipe();
    });
}

void DetailViewController::enableBackSwipe() {
    if (auto* nav = navigationController()) nav->setInteractivePopGestureEnabled(true);
}

void DetailViewController::refreshDetail() {
    scheduleRatingPopup();
    reloadBookFromLibrary();
    adjustBottomView_->toggleModeView()->setMode(isReadMode);
    QPointer<DetailViewController> self(this);
    // Deferred to a later pass of the main scheduler, so the page switch runs after this call
    // returns.
    sharedSchedulers().main->scheduleAfter(0.01, [self] {
        if (self) self->setReadMode(self->isReadMode);
    });
}

void DetailViewController::reloadBookFromLibrary() {
    if (!bookModel) return;
    // Reads the library's stored copy, not bookModel. The chapters and both pages come from that
    // copy, while bookModel itself is left unchanged here.
    const auto stored = viewModel_->libraryBook(bookModel->id);
    if (!stored) return;
    chapterArr_ = stored->chapters;
    loadReader(*stored);
    showListenChapter();
    // Marks the book as opened each time it is reloaded.
    viewModel_->modelManager.markBookOpened(stored->id);
}

void DetailViewController::loadReader(const BookModel& book) {
    readDetailView_->bookModel = book;
    readDetailView_->chapterArr = chapterArr_;
    // The pages are rebuilt before the index is set. The scroll waits 0.3 seconds and uses the
    // index as it was at this call, so later index changes don't move it.
    readDetailView_->reloadPages();
    readDetailView_->currentIndex = currentIndex;
    QPointer<ReadDetailView> reader(readDetailView_);
    const auto index = currentIndex;
    sharedSchedulers().main->scheduleAfter(0.3, [reader, index] {
        if (reader) reader->scrollToChapter(index, false);
    });
}

void DetailViewController::setReadMode(bool isRead) {
    // The mode is recorded even without a book, so a later refresh uses it.
    isReadMode = isRead;
    if (!bookModel) return;
    // The text-settings button shows only in read mode.
    adjustBottomView_->setModeTextButtonVisible(isRead);
    if (isRead) {
        loadReader(*bookModel);
        listenDetailView_->hide();
        readDetailView_->show();
    } else {
        showListenChapter();
        readDetailView_->hide();
        listenDetailView_->show();
    }
}

void DetailViewController::showListenChapter() {
    if (!bookModel) return;
    listenDetailView_->bookModel = bookModel;
    listenDetailView_->chapterArr = chapterArr_;
    listenDetailView_->currentIndex = static_cast<int>(currentIndex);
    listenDetailView_->audioChapterDetailView()->configureBookHeader(*bookModel);
    QPointer<DetailViewController> self(this);
    const int index = static_cast<int>(currentIndex);
    // The listen page changes chapter 0.1 seconds later without starting playback, using the index
    // captured here.
    sharedSchedulers().main->scheduleAfter(0.1, [self, index] {
        if (self) self->listenDetailView_->changeChapterWithoutAutoPlay(index);
    });
}

void DetailViewController::updateReadingProgress(float index) {
    // The percentage comes from the fractional page position and the chapter count. It updates
    // both the header and the read page's own bar and label before it is saved.
    currentPercent_ = ModelManagerImpl::readingPercent(index, chapterArr_.size());
    const QString text = QString::fromStdString(DetailViewModel::progressText(currentPercent_));
    progressPercentLabel_->setText(text);
    progressView_->setProgress(progressView_->width(), currentPercent_);
    readDetailView_->lineProgressView()->setProgress(readDetailView_->lineProgressView()->width(), currentPercent_);
    readDetailView_->progressLabel()->setText(text);
    if (!bookModel) return;
    // The position is stored only when a book is set.
    viewModel_->modelManager.recordReadingPosition(bookModel->id, static_cast<std::int64_t>(index), currentPercent_);
}

void DetailViewController::toggleFullscreen() {
    // Blocked while the guide is pending.
    if (userDefault_.isShowGuide()) return;
    isFullScreen_ = !isFullScreen_;
    // Both bars animate over 0.4 seconds. The header returns to an unscaled 126, and the footer to
    // a scaled 114.
    headerHeightConstraint_->animateConstant(isFullScreen_ ? 0 : kHeaderHeight, kFullScreenSeconds);
    footerHeightConstraint_->animateConstant(isFullScreen_ ? 0 : scaled(kFooterHeight), kFullScreenSeconds);
    readDetailView_->updateFullScreenLayout(isFullScreen_);
}

void DetailViewController::applyReadingMode(const QString& mode) {
    readDetailView_->applyReadingMode(mode);
    screenHeaderDetail()->applyReadingMode(mode);
    adjustBottomView_->applyReadingMode(mode);
    progressView_->applyReadingMode(mode);
    const ReaderTheme* theme = readerThemeNamed(mode);
    // A mode with no theme still reaches the children above, but the screen's own colours stay.
    if (!theme) return;
    background_ = theme->page;
    fillBackground(view(), background_);
    // The bottom row covers, in the page's colour, what a short window's page scrolls under it.
    fillBackground(adjustBottomView_, background_);
    // These casts hold because makePlainView created both views as RoundedView.
    static_cast<RoundedView*>(topView_)->setBackgroundColor(background_);
    static_cast<RoundedView*>(progressFrame_)->setBackgroundColor(background_);
    setTextColor(progressPercentLabel_, theme->caption);
}

void DetailViewController::closeDetail() {
    // Closing is ignored during the guide or without a book. Otherwise the opener gets bookModel's
    // chapters before the screen dismisses.
    if (userDefault_.isShowGuide() || !bookModel) return;
    if (auto opener = updateDelegate.lock()) opener->detailDidClose(bookModel->chapters);
    dismiss(true);
}

void DetailViewController::selectChapter(std::int64_t index) {
    // Out-of-range indexes are ignored. An unsummarised chapter opens the summarise popup instead
    // of moving the reader.
    if (index < 0 || index >= static_cast<std::int64_t>(chapterArr_.size())) return;
    if (!chapterArr_[static_cast<std::size_t>(index)].isDoneSummarise) return showChapterUnsummarizedPopup();
    currentIndex = index;
    // The read page jumps without animation, and the listen page reloads at the new index.
    readDetailView_->scrollToChapter(index, false);
    showListenChapter();
}

RatingPopupController& DetailViewController::rating() {
    // Created on first use and kept for the screen's lifetime.
    if (!rating_) rating_ = std::make_unique<RatingPopupController>(this);
    return *rating_;
}

// isCover is passed on so the rating controller can schedule by it.
void DetailViewController::scheduleRatingPopup() { rating().scheduleRatingPopup(isCover); }

void DetailViewController::showRatingPopup() { rating().showRatingPopup(); }

void DetailViewController::openStoreReview() { rating().openStoreReview(); }

void DetailViewController::springIn(QWidget* card) { ScaleEffect::animateIn(card, 0.8, 0.6, AnimationCurve::spring); }

void DetailViewController::showChapterUnsummarizedPopup() {
    notiSumPopup_->raise();
    notiSumPopup_->show();
    // The popup is raised before it is shown, so it covers the other overlays, and its card
    // springs in.
    springIn(notiSumPopup_->frameView());
}

void DetailViewController::continueSummarizingAll() {
    if (!bookModel) return;
    // shared_from_this needs the screen to be owned by a shared_ptr. The summarising screen
    // reports back through summarizingDidFinish.
    auto me = std::dynamic_pointer_cast<SummarizingDelegate>(shared_from_this());
    auto screen = SummarizingViewController::make(*bookModel, false, me);
    // The mini player is hidden before the summarising screen is presented.
    hideMiniPlayer();
    present(screen, true);
}

void DetailViewController::hideMiniPlayer() { MiniPlayerManager::shared().setMiniPlayerHidden(true); }

void DetailViewController::showSaveAndSharePopup(const QString& title, const QString& author, const QString& idea) {
    saveAndSharePopup_->configureShareCard(title, author, idea);
    saveAndSharePopup_->show();
}

void DetailViewController::saveKeyIdeaImage(const QImage& image) { saveImageToPhotoAlbum(image); }

void DetailViewController::shareKeyIdeaImage(const QImage& image) { presentShareSheet(image); }

void DetailViewController::openChapterList() {
    auto modal = std::make_shared<ChapterModal>();
    // The sheet gets its own copy of the chapters and a weak link back. A row tap comes back
    // through selectChapter.
    modal->seleteDelegate = std::dynamic_pointer_cast<SelectChapterDelegate>(shared_from_this());
    modal->chaptersArr = chapterArr_;
    modal->setModalPresentationStyle(ModalPresentationStyle::bottomSheet);
    present(modal, true);
}

void DetailViewController::openDisplaySettings() {
    auto modal = std::make_shared<SizeTextModal>();
    // Chosen settings come back through adjustText.
    modal->adjustDelegate = std::dynamic_pointer_cast<AdjustTextDelegate>(shared_from_this());
    modal->setModalPresentationStyle(ModalPresentationStyle::bottomSheet);
    present(modal, true);
}

void DetailViewController::adjustText(int textSize, int fontStyle) {
    // Both settings are stored on the read page before the pages are rebuilt with them.
    readDetailView_->textSize = textSize;
    readDetailView_->stateFontText = fontStyle;
    readDetailView_->reloadPages();
}

void DetailViewController::summarizingDidFinish() {
    // Skipped until the view is loaded. The refreshed copy replaces bookModel, then the whole
    // screen reloads from it.
    if (!bookModel || !isViewLoaded()) return;
    auto stored = viewModel_->libraryBook(bookModel->id);
    if (!stored) return;
    bookModel = *stored;
    refreshDetail();
    // The next-page button is made fully opaque again.
    setViewAlpha(readDetailView_->pageControlView()->nextButton(), 1.0);
}

void DetailViewController::openSupportMail(const QString& description, const QString& code) {
    QPointer<DetailViewController> self(this);
    // Posted to the main scheduler and dropped if the screen is gone by then.
    sharedSchedulers().main->schedule([self, description, code] {
        if (self) self->sendSupportMail(description, code);
    });
}

// Listen mode's speech.

void DetailViewController::requestChapterAudio() {
    // Needs a book. The loading overlay shows before the request is sent.
    if (!bookModel) return;
    showAudioLoading();
    QPointer<DetailViewController> self(this);
    auto keep = shared_from_this();  // the outcome still reaches the screen
    // Three outcomes come back: loading is done, the audio is ready, or the request failed, with a
    // flag for a full disk.
    const bool sent = DetailViewModel::requestChapterSpeech(
        viewModel_, *bookModel, chapterArr_, currentIndex,
        [self, keep] {
            if (self) self->hideAudioLoading();
        },
        [self, keep] {
            if (self) self->showAudioReady();
        },
        [self, keep](bool diskFull) {
            if (self) self->showAudioFailure(diskFull);
        });
    // When the request isn't sent, the overlay is hidden at once.
    if (!sent) hideAudioLoading();
}

void DetailViewController::showAudioLoading() {
    loadingView_->raise();
    loadingView_->show();
    loadingIndicator_->startAnimating();
}

void DetailViewController::hideAudioLoading() {
    loadingView_->hide();
    loadingIndicator_->stopAnimating();
}

void DetailViewController::showAudioReady() {
    // The player controls replace the generate bar, and the stored book is reloaded.
    listenViewShowGenerateBar(false);
    reloadBookFromLibrary();
}

void DetailViewController::showAudioFailure(bool diskFull) {
    // A request that the user cancelled ends silently. Otherwise the generate bar returns, and the
    // error is shown as a store notice for a full disk or as the error popup.
    if (requestCancelledByUser) return;
    listenViewShowGenerateBar(true);
    if (diskFull) StoreNotice::showOnScreen(*this, StoreError{StoreError::Kind::diskFull, {}}.description());
    else showErrorPopup();
}

void DetailViewController::listenViewShowGenerateBar(bool showGenerate) {
    AudioPlayerView* panel = listenDetailView_->audioPlayerView();
    // Exactly one of the generate view and the player controls is visible.
    panel->genAudioView()->setVisible(showGenerate);
    panel->audioControlView()->setVisible(!showGenerate);
}

double DetailViewController::shortestWindowHeight() const {
    // The shortest window that fits is 126 + 114 = 240 plus the listen page's least height;
    // without a listen page, that part is 0.
    return kHeaderHeight + kFooterHeight + (listenDetailView_ ? listenDetailView_->leastHeight() : 0);
}

QWidget* DetailViewController::listenGenerateAudioButton() const {
    return listenDetailView_->audioPlayerView()->genAudioView()->genAudioButton();
}

// First-run guide.

void DetailViewController::showDetailGuide() {
    // Only one guide overlay exists at a time.
    if (guideBgView_) return;
    // The bottom row takes clicks again, reversing the block set while the guide was pending.
    adjustBottomView_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    QWidget* root = view();
    auto* overlay = SpotlightOverlay::overScreen(root);
    guideBgView_ = overlay;
    overlay->showOnTop();

    ToggleModeView* real = adjustBottomView_->toggleModeView();
    // A copy of the toggle is laid over the real one inside the overlay, so it stays above the
    // spotlight.
    guideToggle_ = new ToggleModeView(overlay);
    Anchors(guideToggle_).edges(real);
    auto* hint = new ImageView(overlay);
    hint->setImageNamed("image_guide_toggle");
    hint->setContentMode(ImageView::ContentMode::aspectFit);
    Anchors(hint).left(leftOf(real), 35);
    Anchors(hint).bottom(topOf(real), 9);
    // The hint image is 206 by 40, placed 35 in from the toggle's left edge.
    Anchors(hint).size(206, 40);
    guideHint_ = hint;
    guideToggle_->show();
    hint->show();
    QPointer<DetailViewController> self(this);
    // A tap on the copy moves the guide on through guideToggleTapped.
    guideToggle_->changeMode = [self](bool read) {
        if (self) self->guideToggleTapped(read);
    };
}

void DetailViewController::guideToggleTapped(bool read) {
    // A second tap on the first step (a double click) lands after the step has moved on.
    if (!guideBgView_ || guideAudioButton_) return;
    // Switches the real screen's mode and then starts the second step.
    setReadMode(read);
    showGenerateAudioGuide();
}

void DetailViewController::showGenerateAudioGuide() {
    // The real switch slides to listen over 0.3 s and reports it, so the screen turns to listen mode.
    adjustBottomView_->toggleModeView()->setMode(false);
    // The first step's toggle and hint are hidden and deleted, and their QPointers clear once they
    // are gone.
    for (QWidget* step : {static_cast<QWidget*>(guideToggle_.data()), guideHint_.data()}) {
        if (!step) continue;
        step->hide();
        step->deleteLater();
    }
    // A repeated call stops here after the cleanup, so a second button is never made.
    if (!guideBgView_ || guideAudioButton_) return;

    auto* button = new MainButton(guideBgView_);
    button->setTextWithIcon("Generate Audio", colorOffWhite(), AppImage::named("ic_listen"), colorInk(), -8);
    button->textLeftLabel()->setFont(appFont(18, FontStyle::Bold));
    setCornerRadius(button, 30);
    if (QWidget* target = listenGenerateAudioButton()) {
        // The step's button is brought into view before the hand points at it.
        if (auto* page = ScrollingRoot::of(view())) page->reveal(target, 15 + 40 + 8);
        // The guide's button covers the listen page's real generate button exactly.
        Anchors(button).edges(target);
    } else {
        // Where the listen view's generate button sits, until the listen view is plugged in.
        Anchors(button).horizontalEdges(listenDetailView_, scaled(24));
        Anchors(button).bottom(bottomOf(listenDetailView_), -scaled(24));
        Anchors(button).height(60);
    }
    // The hand is 40 by 40, its right edge 10 inside the button's and its top 15 below the button.
    ImageView* hand = guideBgView_->addHand(colorCream());
    Anchors(hand).size(40, 40);
    Anchors(hand).right(rightOf(button), -10);
    Anchors(hand).top(bottomOf(button), 15);
    button->show();
    hand->show();
    guideAudioButton_ = button;
    QPointer<DetailViewController> self(this);
    // Taps are throttled, and finishDetailGuide runs once for the first tap.
    throttledTaps(tapStream(button))
        .subscribe([self](const Unit&) {
            if (self) self->finishDetailGuide();
        })
        .disposed(disposeBag_);
}

void DetailViewController::finishDetailGuide() {
    // Ends once: a repeated tap finds the overlay gone.
    if (!guideBgView_) return;
    QWidget* overlay = guideBgView_.data();
    // The pointer is cleared before the overlay is hidden, so any later call returns at once.
    guideBgView_ = nullptr;
    overlay->hide();
    overlay->deleteLater();
    // Clearing the flag re-enables the full-screen toggle and closing, both of which are blocked
    // while the guide is pending.
    userDefault_.setIsShowGuide(false);
    // Shows the loading overlay for 3 seconds, then hides it. No audio request is made here.
    showAudioLoading();
    QPointer<DetailViewController> self(this);
    sharedSchedulers().main->scheduleAfter(3.0, [self] {
        if (self) self->hideAudioLoading();
    });
}

}  // namespace vireloom
