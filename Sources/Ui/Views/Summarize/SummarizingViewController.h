#pragma once
#include <QString>
#include <memory>
#include <optional>

#include "Bases/BaseViewController.h"
#include "Components/Others/CircularProgressDelegate.h"
#include "Models/BookModel.h"
#include "ViewModels/SummarizingDisplay.h"

class QLabel;

namespace vireloom {

class CustomCircularProgressView;
class SummarizingDelegate;
class SummarizingFlow;
class SummarizingProcessView;
class WyLoadingLabel;

// The full-screen progress screen of a summarising run (SummarizingFlow): every chapter of a stored
// book that is not yet summarised, one request at a time in chapter order; then it opens a new book
// in the reader or tells the opener of a continued book to reload it.
class SummarizingViewController : public BaseViewController,
                                  public CircularProgressDelegate,
                                  public SummarizingDisplay {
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
    // Its body needs no more than the ring, the title and the hint below the header.
    double shortestWindowHeight() const override;
    CustomCircularProgressView* processProgress() const;
    WyLoadingLabel* processTitleLabel() const;
    QLabel* processSubTitleLabel() const;

    float currentPercent() const;
    bool isViewControllerActive() const;

    void progressDidFinish() override;

    void setProgress(float percent) override;
    void runDidFinish() override;
    void runDidClose() override;
    void showTokenFailure() override;
    void showErrorPopup() override;
    void showStoreFailure(const std::string& description) override;

protected:
    void setupViews() override;
    void setupRx() override;

private:
    void confirmCloseSummarizing();
    void cancelSummarizing();
    void contactUsFromSummarizing(const QString& description, const QString& code);

    SummarizingProcessView* processView_ = nullptr;
    std::shared_ptr<SummarizingFlow> flow_;
};

}  // namespace vireloom
