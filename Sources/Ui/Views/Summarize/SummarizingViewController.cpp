#include "SummarizingViewController.h"

#include <QPointer>
#include <algorithm>

#include "Components/Header/ScreenHeader.h"
#include "Components/Others/CustomCircularProgressView.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "Managers/StoreNotice.h"
#include "Network/ChatTransport.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"
#include "Services/AnalyticService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "ViewModels/LibraryViewModel.h"
#include "ViewModels/SearchViewModel.h"
#include "ViewModels/SummarizeViewModel.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Summarize/SummarizingDelegate.h"
#include "Views/Summarize/SummarizingProcessView.h"
#include "Views/Summarize/WyLoadingLabel.h"

namespace vireloom {

SummarizingViewController::SummarizingViewController()
    : viewModel_(std::make_shared<SummarizeViewModel>()),
      libraryViewModel_(LibraryViewModel::shared()),
      searchViewModel_(SearchViewModel::shared()),
      userDefault_(UserDefaultService::shared()) {}

SummarizingViewController::~SummarizingViewController() = default;

std::shared_ptr<SummarizingViewController> SummarizingViewController::make(BookModel book, bool isNew,
                                                                           std::weak_ptr<SummarizingDelegate> delegate) {
    auto screen = std::make_shared<SummarizingViewController>();
    screen->book = std::move(book);
    screen->isNew = isNew;
    screen->delegate = std::move(delegate);
    screen->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    return screen;
}

CustomCircularProgressView* SummarizingViewController::processProgress() const {
    return processView_ ? processView_->processProgress() : nullptr;
}
WyLoadingLabel* SummarizingViewController::processTitleLabel() const {
    return processView_ ? processView_->processTitleLabel() : nullptr;
}
QLabel* SummarizingViewController::processSubTitleLabel() const {
    return processView_ ? processView_->processSubTitleLabel() : nullptr;
}

void SummarizingViewController::setupViews() {
    BaseViewController::setupViews();
    placeScreenHeader();
    processView_ = SummarizingProcessView::install(view(), *screenHeader(), this);
    placePopups();
    beginSummarizing();
}

void SummarizingViewController::setupRx() {
    BaseViewController::setupRx();
    QPointer<SummarizingViewController> self(this);
    notiPopup()->hidePopupAction = [self] {
        if (self) self->notiPopup()->hide();
    };
    notiPopup()->acceptAction = [self] {
        if (self) self->cancelSummarizing();
    };
    errorPopup()->contactUsAction = [self](const QString& description, const QString& code) {
        if (self) self->contactUsFromSummarizing(description, code);
    };
    errorPopup()->hidePopupAction = [self] {
        if (!self) return;
        self->errorPopup()->hide();
        self->dismiss(true);
    };
    libraryViewModel_->modelManager.bookWriteFailedPublisher.asObservable()
        .subscribe([self](const ModelManagerImpl::BookWriteFailure& failure) {
            if (self && self->book && failure.bookId == self->book->id) self->endWithStoreFailure(failure.error.description());
        })
        .disposed(disposeBag_);
    // The header throttles its taps (300 ms, latest wins) on the main scheduler.
    screenHeader()->closeAction = [self] {
        if (self) self->confirmCloseSummarizing();
    };
}

void SummarizingViewController::afterDelay(double seconds, void (SummarizingViewController::*work)()) {
    // Delayed steps keep the screen until they have run.
    auto keep = weak_from_this().lock();
    QPointer<SummarizingViewController> self(this);
    sharedSchedulers().main->scheduleAfter(seconds, [keep, self, work] {
        if (self) (self.data()->*work)();
    });
}

void SummarizingViewController::beginSummarizing() {
    if (isNew) {
        afterDelay(0.2, &SummarizingViewController::startFirstProgressStep);
        return;
    }
    timeGen_ = appClock().now();
    requestAccessTokenIfNeeded();
}

void SummarizingViewController::startFirstProgressStep() {
    afterDelay(1.0, &SummarizingViewController::advanceProgress);
    timeGen_ = appClock().now();
    requestAccessTokenIfNeeded();
}

void SummarizingViewController::requestAccessTokenIfNeeded() { tokenRenewal().start(); }

AccessTokenRenewal& SummarizingViewController::tokenRenewal() {
    if (!tokenRenewal_) {
        QPointer<SummarizingViewController> self(this);
        tokenRenewal_ = AccessTokenRenewal::make(
            viewModel_,
            [self] {
                // A renewed token starts the loop again from the first chapter still open.
                if (self) self->startSummarizing();
            },
            [self] {
                if (self) self->handleAccessTokenFailure();
            });
    }
    return *tokenRenewal_;
}

void SummarizingViewController::handleAccessTokenFailure() {
    BaseViewModel::logApiTime(timeGen_);
    showNotificationPopup(NotificationPopupType::apiError);
}

void SummarizingViewController::startSummarizing() {
    if (!book) return leaveSummarizing();
    const auto stored = libraryViewModel_->modelManager.libraryPublisher.value().findShared(book->id);
    // A book that is not in the library (its write failed) has nowhere to keep its summaries.
    if (!stored) return endWithStoreFailure(StoreError{StoreError::Kind::io, {}}.description());
    summarizeNextChapter(0, stored->chapters);
}

void SummarizingViewController::endWithStoreFailure(const std::string& description) {
    if (storeFailed_) return;
    storeFailed_ = true;
    isViewControllerActive_ = false;
    cancelCurrentChatRequest();  // its cancellation is no news (handleChapterSummaryError)
    BaseViewModel::logApiTime(timeGen_);
    StoreNotice::showOnScreen(*this, description);
}

void SummarizingViewController::summarizeNextChapter(std::size_t index, const std::vector<ChapterModel>& chapters) {
    for (;;) {
        if (!isViewControllerActive_) return;
        if (index >= chapters.size()) return finishSummarizing();
        if (!chapters[index].isDoneSummarise) break;
        ++index;
    }
    const std::string chapterId = chapters[index].id;
    const std::size_t next = index + 1;
    QPointer<SummarizingViewController> self(this);
    auto gotValue = std::make_shared<bool>(false);
    searchViewModel_->summarizeChapter(book->id, chapterId)
        .subscribeOn(sharedSchedulers().main)
        .observeOn(sharedSchedulers().main)
        .subscribe(
            [self, gotValue, next, chapters](const std::string&) {
                *gotValue = true;
                if (self) self->handleChapterSummarized(next, chapters);
            },
            [self](const AppError& error) {
                if (self) self->handleChapterSummaryError(error);
            },
            [self, gotValue] {
                // A request that ends without a summary (its book, chapter or language is gone)
                // ends the run like a failure instead of leaving it waiting.
                if (!*gotValue && self) self->handleChapterSummaryError(AppError{"", -1, "Something went wrong. Please try again!"});
            })
        .disposed(disposeBag_);
}

void SummarizingViewController::handleChapterSummarized(std::size_t next, const std::vector<ChapterModel>& chapters) {
    summarizeNextChapter(next, chapters);
    advanceProgress();
    AnalyticService::logEvent("api_success", {{"value", std::string("get_data")}});
    BaseViewModel::logApiTime(timeGen_);
    tokenRenewal().finished();
}

void SummarizingViewController::handleChapterSummaryError(const AppError& error) {
    if (storeFailed_) return;
    recordApiError(error);
    if (tokenRenewal().renewAfter(error)) return;
    if (requestCancelledByUser) {
        requestCancelledByUser = false;
    } else {
        showErrorPopup();
    }
    BaseViewModel::logApiTime(timeGen_);
    AnalyticService::logEvent("api_error", {{"value", std::string("get_data")},
                                            {"description", error.localizedDescription()},
                                            {"type", static_cast<long long>(error.code)}});
}

void SummarizingViewController::advanceProgress() {
    if (!book) return;
    const auto open = std::count_if(book->chapters.begin(), book->chapters.end(),
                                    [](const ChapterModel& c) { return !c.isDoneSummarise; });
    const long steps = static_cast<long>(open) + (isNew ? 1 : 0);
    if (steps <= 0) return;
    // k / S rather than a running sum of 1 / S, so that the last step lands on exactly 1.
    currentPercent_ = static_cast<float>(++progressSteps_) / static_cast<float>(steps);
    processProgress()->setProgress(true, currentPercent_);
}

void SummarizingViewController::finishSummarizing() {
    if (!book) return leaveSummarizing();
    afterDelay(1.0, &SummarizingViewController::dismissAndOpenReader);
}

void SummarizingViewController::dismissAndOpenReader() {
    if (auto opener = delegate.lock()) opener->summarizingDidFinish();
    if (!isNew) return dismiss(true);
    ViewController* presenter = presentingViewController();
    if (!presenter || !book) return;
    auto heldPresenter = presenter->shared_from_this();
    dismiss(true, [heldPresenter, finished = *book] { DetailViewController::openReader(*heldPresenter, finished); });
}

void SummarizingViewController::confirmCloseSummarizing() {
    // During the guided tour the screen cannot be left.
    if (userDefault_.isShowGuide()) return;
    showNotificationPopup(NotificationPopupType::cancelSum);
}

void SummarizingViewController::cancelSummarizing() {
    cancelCurrentChatRequest();
    notiPopup()->hide();
    isViewControllerActive_ = false;
    leaveSummarizing();
}

void SummarizingViewController::leaveSummarizing() {
    afterDelay(isNew ? 0.0 : 1.0, &SummarizingViewController::closeAfterLeaving);
}

void SummarizingViewController::closeAfterLeaving() {
    if (auto opener = delegate.lock()) opener->summarizingDidFinish();
    dismiss(true);
}

void SummarizingViewController::contactUsFromSummarizing(const QString& description, const QString& code) {
    auto opener = delegate.lock();
    ViewController* presenter = presentingViewController();
    auto heldPresenter = presenter ? presenter->shared_from_this() : nullptr;
    dismiss(true);
    if (opener) return opener->openSupportMail(description, code);
    // A new book's opener is no delegate: the screen this one leaves for writes the mail.
    if (!heldPresenter) return;
    if (auto* screen = dynamic_cast<BaseViewController*>(ViewController::topMost(heldPresenter.get())))
        screen->sendSupportMail(description, code);
}

void SummarizingViewController::progressDidFinish() {
    if (auto* title = processTitleLabel()) title->stopAnimating();
}

}  // namespace vireloom
