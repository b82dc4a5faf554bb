/*
 * Runs one book's chapter-summarising run on the main queue. start subscribes to failed book
 * writes, then hands startSummarizing to the token renewal helper; for a new book this waits 0.2
 * s. Each chapter reply calls summarizeNextChapter for the next open chapter and steps the ring.
 * Each error goes first to the renewal helper and otherwise to the display. The flags isActive_
 * and storeFailed_ are shared by every step: once the run is cancelled or its book could not be
 * stored, they stop further requests and silence late replies.
 */
#include "SummarizingFlow.h"

#include <algorithm>

#include "Io/StoreResult.h"
#include "Network/ChatTransport.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"
#include "SearchViewModel.h"
#include "Services/AnalyticService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "SummarizeViewModel.h"

namespace vireloom {

SummarizingFlow::SummarizingFlow(std::weak_ptr<SummarizingDisplay> display, std::optional<BookModel> book, bool isNew)
    : display_(std::move(display)),
      book_(std::move(book)),
      isNew_(isNew),
      viewModel_(std::make_shared<SummarizeViewModel>()),
      searchViewModel_(SearchViewModel::shared()) {}

// Capturing shared_from_this means the flow must already be owned by a shared_ptr whenever a
// delayed step is scheduled; from the constructor this would throw bad_weak_ptr.
void SummarizingFlow::afterDelay(double seconds, void (SummarizingFlow::*step)()) {
    // The step keeps the flow and its screen until it has run.
    sharedSchedulers().main->scheduleAfter(seconds, [self = shared_from_this(), display = display_.lock(), step] {
        (self.get()->*step)();
    });
}

void SummarizingFlow::afterDelay(double seconds, void (SummarizingDisplay::*step)()) {
    // display_ is locked when the step is scheduled, not when it fires, so a screen already gone
    // at scheduling time skips the step.
    sharedSchedulers().main->scheduleAfter(seconds, [self = shared_from_this(), display = display_.lock(), step] {
        if (display) (display.get()->*step)();
    });
}

void SummarizingFlow::start() {
    std::weak_ptr<SummarizingFlow> weak = weak_from_this();
    // The weak capture avoids a cycle from the flow through disposeBag_ and the closure back to
    // the flow; the subscription lasts as long as the flow.
    viewModel_->modelManager.bookWriteFailedPublisher.asObservable()
        .subscribe([weak](const ModelManagerImpl::BookWriteFailure& failure) {
            auto self = weak.lock();
            // Failures of other books are ignored, and a flow without a book never matches.
            if (self && self->book_ && failure.bookId == self->book_->id)
                self->endWithStoreFailure(failure.error.description());
        })
        .disposed(disposeBag_);
    if (isNew_) {
        // The token check starts at 0.2 s and the first ring step follows 1 s later, which makes
        // up the 1.2 s start.
        afterDelay(0.2, &SummarizingFlow::startFirstProgressStep);
        return;
    }
    // Every logApiTime call of the run measures from this start time.
    timeGen_ = appClock().now();
    // The helper calls startSummarizing once a token is available, or handleAccessTokenFailure
    // when none can be had.
    tokenRenewal().start();
}

void SummarizingFlow::startFirstProgressStep() {
    // This is the extra start step that advanceProgress counts for a new book; with 3 open
    // chapters it moves the ring to 1/4.
    afterDelay(1.0, &SummarizingFlow::advanceProgress);
    timeGen_ = appClock().now();
    tokenRenewal().start();
}

void SummarizingFlow::startGuideScript() {
    auto self = shared_from_this();
    auto display = display_.lock();
    // Both steps are scheduled from now, so the 1.0 step and the 2.0 step fire 1 s apart, and
    // runDidFinish follows at 3 s.
    sharedSchedulers().main->scheduleAfter(1.0, [self, display] {
        self->currentPercent_ = 0.5f;
        if (display) display->setProgress(self->currentPercent_);
    });
    sharedSchedulers().main->scheduleAfter(2.0, [self, display] {
        self->currentPercent_ = 1.0f;
        if (display) display->setProgress(self->currentPercent_);
        self->afterDelay(1.0, &SummarizingDisplay::runDidFinish);
    });
}

// The helper is created on first use, because weak_from_this is empty inside the constructor;
// every request of the run then shares the same helper and its state.
AccessTokenRenewal& SummarizingFlow::tokenRenewal() {
    // A renewed token starts the loop again from the first chapter still open.
    if (!tokenRenewal_)
        tokenRenewal_ = AccessTokenRenewal::make(viewModel_, weak_from_this(), &SummarizingFlow::startSummarizing,
                                                 &SummarizingFlow::handleAccessTokenFailure);
    return *tokenRenewal_;
}

void SummarizingFlow::handleAccessTokenFailure() {
    BaseViewModel::logApiTime(timeGen_);
    if (auto display = display_.lock()) display->showTokenFailure();
}

void SummarizingFlow::startSummarizing() {
    // Without a book there is nothing to summarise, so the screen closes.
    if (!book_) return leaveSummarizing();
    // Chapters come from the library's stored copy, so a restart after a token renewal skips the
    // chapters already done there.
    const auto stored = viewModel_->modelManager.libraryPublisher.value().findShared(book_->id);
    // A book that is not in the library (its write failed) has nowhere to keep its summaries.
    if (!stored) return endWithStoreFailure(StoreError{StoreError::Kind::io, {}}.description());
    summarizeNextChapter(0, stored->chapters);
}

void SummarizingFlow::endWithStoreFailure(const std::string& description) {
    // The run ends this way at most once, though both the write-failure subscription and
    // startSummarizing can call it.
    if (storeFailed_) return;
    storeFailed_ = true;
    // Clearing isActive_ stops summarizeNextChapter and completeRun from moving on.
    isActive_ = false;
    cancelCurrentChatRequest();  // its cancellation is no news (handleChapterSummaryError)
    BaseViewModel::logApiTime(timeGen_);
    if (auto display = display_.lock()) display->showStoreFailure(description);
}

void SummarizingFlow::summarizeNextChapter(std::size_t index, const std::vector<ChapterModel>& chapters) {
    // Done chapters are skipped. For example, with chapters [done, done, open] and index 0,
    // chapter 2 is requested with next = 3, and the call with 3 finishes the run.
    for (;;) {
        // Checked before each request, so a cancel or a store failure stops the chain between
        // chapters.
        if (!isActive_) return;
        if (index >= chapters.size()) return finishSummarizing();
        if (!chapters[index].isDoneSummarise) break;
        ++index;
    }
    const std::string chapterId = chapters[index].id;
    const std::size_t next = index + 1;
    std::weak_ptr<SummarizingFlow> weak = weak_from_this();
    // The value and completion handlers share this flag, so completion can tell an emitted summary
    // from an empty end.
    auto gotValue = std::make_shared<bool>(false);
    // book_ is set here, because startSummarizing returns early without it. chapters is captured
    // by value, so the next call scans the same snapshot.
    searchViewModel_->summarizeChapter(book_->id, chapterId)
        .subscribeOn(sharedSchedulers().main)
        .observeOn(sharedSchedulers().main)
        .subscribe(
            [weak, gotValue, next, chapters](const std::string&) {
                *gotValue = true;
                if (auto self = weak.lock()) self->handleChapterSummarized(next, chapters);
            },
            [weak](const AppError& error) {
                if (auto self = weak.lock()) self->handleChapterSummaryError(error);
            },
            [weak, gotValue] {
                // A request that ends without a summary (its book, chapter or language is gone)
                // ends the run like a failure instead of leaving it waiting.
                if (*gotValue) return;
                if (auto self = weak.lock())
                    self->handleChapterSummaryError(AppError{"", -1, "Something went wrong. Please try again!"});
            })
        .disposed(disposeBag_);
}

void SummarizingFlow::handleChapterSummarized(std::size_t next, const std::vector<ChapterModel>& chapters) {
    // The next request goes out first. The ring then steps once per finished chapter.
    summarizeNextChapter(next, chapters);
    advanceProgress();
    AnalyticService::logEvent("api_success", {{"value", std::string("get_data")}});
    BaseViewModel::logApiTime(timeGen_);
    tokenRenewal().finished();
}

void SummarizingFlow::handleChapterSummaryError(const AppError& error) {
    if (storeFailed_) return;
    recordApiError(error);
    // When the helper takes the error for a refused token, it renews and reruns startSummarizing,
    // so this error gets no popup, log or analytics.
    if (tokenRenewal().renewAfter(error)) return;
    // The user-cancel flag is cleared after use, so only one failure per cancel stays silent.
    if (requestCancelledByUser) {
        requestCancelledByUser = false;
    } else if (auto display = display_.lock()) {
        display->showErrorPopup();
    }
    // Every error that is not renewed is logged and sent as api_error, a user cancel included,
    // with its code as the type.
    BaseViewModel::logApiTime(timeGen_);
    AnalyticService::logEvent("api_error", {{"value", std::string("get_data")},
                                            {"description", error.localizedDescription()},
                                            {"type", static_cast<long long>(error.code)}});
}

void SummarizingFlow::advanceProgress() {
    if (!book_) return;
    const auto open = std::count_if(book_->chapters.begin(), book_->chapters.end(),
                                    [](const ChapterModel& c) { return !c.isDoneSummarise; });
    // S counts the open chapters of book_ as given to the constructor, not those in the library.
    // For example, a new book with 3 open chapters gives S = 4, and the ring reads 0.25, 0.5,
    // 0.75, 1.
    const long steps = static_cast<long>(open) + (isNew_ ? 1 : 0);
    // A continued book with nothing open has no steps, which also keeps the division from dividing
    // by zero.
    if (steps <= 0) return;
    // k / S rather than a running sum of 1 / S, so that the last step lands on exactly 1.
    currentPercent_ = static_cast<float>(++progressSteps_) / static_cast<float>(steps);
    if (auto display = display_.lock()) display->setProgress(currentPercent_);
}

void SummarizingFlow::finishSummarizing() {
    if (!book_) return leaveSummarizing();
    // Reached when the scan passes the last chapter; the screen moves on only after 1 s.
    afterDelay(1.0, &SummarizingFlow::completeRun);
}

void SummarizingFlow::completeRun() {
    // A run that ended meanwhile (a store failure, a cancel) never finishes.
    if (!isActive_) return;
    if (auto display = display_.lock()) display->runDidFinish();
}

// Read fresh from user defaults on each call.
bool SummarizingFlow::canClose() const { return !UserDefaultService::shared().isShowGuide(); }

void SummarizingFlow::cancel() {
    cancelCurrentChatRequest();
    // After this, a reply that still arrives can neither start another chapter nor finish the run.
    isActive_ = false;
    leaveSummarizing();
}

// A new book closes at once and a continued one after 1 s, both through runDidClose.
void SummarizingFlow::leaveSummarizing() { afterDelay(isNew_ ? 0.0 : 1.0, &SummarizingDisplay::runDidClose); }

}  // namespace vireloom
