#pragma once
#include <memory>
#include <optional>

#include "Bases/BaseViewController.h"
#include "Components/Others/CircularProgressDelegate.h"
#include "Models/BookModel.h"
#include "ViewModels/SummarizingDisplay.h"

class QLabel;

namespace vireloom {

class CustomCircularProgressView;
class SummarizingFlow;
class SummarizingProcessView;
class WyLoadingLabel;

// The guided tour's scripted summarising screen: it looks like the summarising screen and shows
// the summarising flow's scripted run, which asks nothing of the backend. Its ring shows 50 % at 1 s and 100 % at 2 s; at 3 s it closes and opens
// the tour's sample book in the reader (without a book it only closes). It cannot be left earlier.
class GuideSummarizingViewController : public BaseViewController,
                                       public CircularProgressDelegate,
                                       public SummarizingDisplay {
    Q_OBJECT
public:
    GuideSummarizingViewController() = default;

    // Set by the opener before presentation.
    std::optional<BookModel> bookModel;

    // A screen for the sample book, set to full screen, for the opener to present animated.
    static std::shared_ptr<GuideSummarizingViewController> make(std::optional<BookModel> bookModel);

    SummarizingProcessView* processView() const { return processView_; }
    // Its body needs no more than the ring, the title and the hint below the header.
    double shortestWindowHeight() const override;
    CustomCircularProgressView* processProgress() const;
    WyLoadingLabel* processTitleLabel() const;
    QLabel* processSubTitleLabel() const;

    void progressDidFinish() override;

    void setProgress(float percent) override;
    void runDidFinish() override;

protected:
    void setupViews() override;

private:
    SummarizingProcessView* processView_ = nullptr;
    std::shared_ptr<SummarizingFlow> flow_;
};

}  // namespace vireloom
