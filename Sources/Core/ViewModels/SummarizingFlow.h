#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "AccessTokenRenewal.h"
#include "Models/BookModel.h"
#include "Platform/AppError.h"
#include "Rx/Disposable.h"
#include "SummarizingDisplay.h"

namespace vireloom {

class SearchViewModel;
class SummarizeViewModel;

// The summarising run of one stored book: the access-token check (renewed once and the run repeated
// from the first open chapter when the backend refuses the token), one chapter request at a time in
// chapter order, the ring in steps of 1 / S (S = the open chapters, plus a start step for a new
// book), the user's cancel, the error ends and their analytics. When the book cannot be stored the
// run ends with that error. The tour's scripted run uses the same
// display with fixed steps and no backend. Main queue only; delayed steps keep the flow and its
// display until they have run.
class SummarizingFlow : public std::enable_shared_from_this<SummarizingFlow> {
public:
    SummarizingFlow(std::weak_ptr<SummarizingDisplay> display, std::optional<BookModel> book, bool isNew);

    // Starts the run: a new book shows its start step 1.2 s in; a continued book starts at once.
    void start();
    // The tour's script: 50 % at 1 s, 100 % at 2 s, finished at 3 s.
    void startGuideScript();
    // The run may be left by the user (never while the guided tour runs).
    bool canClose() const;
    // The user confirmed leaving: cancels the chapter request in flight, quietly, and closes.
    void cancel();

    float currentPercent() const { return currentPercent_; }
    bool isActive() const { return isActive_; }
    const std::optional<BookModel>& book() const { return book_; }
    bool isNew() const { return isNew_; }

private:
    void afterDelay(double seconds, void (SummarizingFlow::*step)());
    void afterDelay(double seconds, void (SummarizingDisplay::*step)());
    void startFirstProgressStep();
    AccessTokenRenewal& tokenRenewal();
    void handleAccessTokenFailure();
    void startSummarizing();
    void summarizeNextChapter(std::size_t index, const std::vector<ChapterModel>& chapters);
    void handleChapterSummarized(std::size_t next, const std::vector<ChapterModel>& chapters);
    void handleChapterSummaryError(const AppError& error);
    void advanceProgress();
    void finishSummarizing();
    // A second after the last chapter: the screen moves on, unless the run has ended since.
    void completeRun();
    void leaveSummarizing();
    // The book could not be stored: the run stops (its request in flight quietly) and says so.
    void endWithStoreFailure(const std::string& description);

    std::weak_ptr<SummarizingDisplay> display_;
    std::optional<BookModel> book_;
    bool isNew_ = true;
    std::shared_ptr<SummarizeViewModel> viewModel_;
    std::shared_ptr<SearchViewModel> searchViewModel_;
    std::shared_ptr<AccessTokenRenewal> tokenRenewal_;
    bool isActive_ = true;
    bool storeFailed_ = false;
    float currentPercent_ = 0;
    int progressSteps_ = 0;
    double timeGen_ = 0;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
