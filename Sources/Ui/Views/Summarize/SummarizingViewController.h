#pragma once
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "Bases/BaseViewController.h"
#include "Components/Others/CircularProgressDelegate.h"
#include "Models/BookModel.h"
#include "ViewModels/AccessTokenRenewal.h"

class QLabel;

namespace vireloom {

class CustomCircularProgressView;
class LibraryViewModel;
class SearchViewModel;
class SummarizeViewModel;
class SummarizingDelegate;
class SummarizingProcessView;
class UserDefaultService;
class WyLoadingLabel;
struct AppError;

// The full-screen progress screen that summarises every chapter of a stored book that is not yet
// summarised, one request at a time in chapter order, and then opens a new book in the reader or
// tells the opener of a continued book to reload it.
class SummarizingViewController : public BaseViewController, public CircularProgressDelegate {
    Q_OBJECT
public:
    SummarizingViewController();
    ~SummarizingViewController() override;

    // Set by the opener before presentation.
    std::optional<BookModel> book;
    bool isNew = true;
    std::weak_ptr<SummarizingDelegate> delegate;

    // A screen for `book`, set to full screen, for the opener to present animated. A new book comes
    // from the options modal (no delegate); a continued one from the screen showing it (its delegate).
    static std::shared_ptr<SummarizingViewController> make(BookModel book, bool isNew,
                                                           std::weak_ptr<SummarizingDelegate> delegate = {});

    SummarizingProcessView* processView() const { return processView_; }
    CustomCircularProgressView* processProgress() const;
    WyLoadingLabel* processTitleLabel() const;
    QLabel* processSubTitleLabel() const;

    float currentPercent() const { return currentPercent_; }
    bool isViewControllerActive() const { return isViewControllerActive_; }

    void progressDidFinish() override;

protected:
    void setupViews() override;
    void setupRx() override;

private:
    void beginSummarizing();
    void startFirstProgressStep();
    void requestAccessTokenIfNeeded();
    AccessTokenRenewal& tokenRenewal();
    void handleAccessTokenFailure();
    void startSummarizing();
    void summarizeNextChapter(std::size_t index, const std::vector<ChapterModel>& chapters);
    void handleChapterSummarized(std::size_t next, const std::vector<ChapterModel>& chapters);
    void handleChapterSummaryError(const AppError& error);
    // The book could not be stored: the run ends with the error popup, whose OK closes the screen.
    void endWithStoreFailure(const std::string& description);
    void advanceProgress();
    void finishSummarizing();
    void dismissAndOpenReader();
    void confirmCloseSummarizing();
    void cancelSummarizing();
    void leaveSummarizing();
    void closeAfterLeaving();
    void contactUsFromSummarizing(const QString& description, const QString& code);
    // Runs `work` on the main queue after `seconds`, keeping the screen alive until it has run.
    void afterDelay(double seconds, void (SummarizingViewController::*work)());

    SummarizingProcessView* processView_ = nullptr;
    std::shared_ptr<SummarizeViewModel> viewModel_;
    std::shared_ptr<LibraryViewModel> libraryViewModel_;
    std::shared_ptr<SearchViewModel> searchViewModel_;
    UserDefaultService& userDefault_;
    bool isViewControllerActive_ = true;
    bool storeFailed_ = false;
    float currentPercent_ = 0;
    int progressSteps_ = 0;
    std::shared_ptr<AccessTokenRenewal> tokenRenewal_;
    double timeGen_ = 0;
};

}  // namespace vireloom
