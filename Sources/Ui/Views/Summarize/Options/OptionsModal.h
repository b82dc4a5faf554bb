#pragma once
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "Bases/BaseViewController.h"
#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"
#include "ViewModels/SummaryBookDisplay.h"
#include "OptionsModalDelegate.h"
#include "Views/Summarize/Popups/LanguagePopupDelegate.h"
#include "Views/Summarize/Popups/LengthPopupDelegate.h"
#include "Views/Summarize/Popups/TonePopupDelegate.h"

class QLabel;

namespace vireloom {

class FormatView;
class LengthView;
class LoadingView;
class MainButton;
class SelectButton;
class SummaryBookFlow;
class ToneView;
class UserDefaultService;

// The sheet in which a proposed book gets its summary options; Start runs the new-book flow
// (SummaryBookFlow: the book's details in the chosen language, the new book stored) and hands the
// book to the delegate. In the guided tour an overlay over Start stores the bundled example book
// instead.
class OptionsModal : public BaseViewController,
                     public TonePopupDelegate,
                     public LengthPopupDelegate,
                     public LanguagePopupDelegate,
                     public SummaryBookDisplay {
    Q_OBJECT
public:
    OptionsModal();

    std::shared_ptr<OptionsModalDelegate> delegate;
    // The screen that presents the guided summarising screen; it adopts OptionsModalGuideDelegate.
    std::shared_ptr<ViewController> delegateGuide;
    std::optional<BookSearchModel> bookSearch;
    std::string cover;

    FormatView* formatView() const { return formatView_; }
    LengthView* lengthView() const { return lengthView_; }
    ToneView* toneView() const { return toneView_; }
    SelectButton* languageButton() const { return languageButton_; }
    MainButton* nextButton() const { return nextButton_; }
    LoadingView* loadingOpenSearchBookView() const { return loadingOpenSearchBookView_; }
    QWidget* guideBgView() const;
    MainButton* guideButton() const { return guideButton_; }

    SelectButton* toneSelectButton() override;
    SelectButton* lengthSelectButton() override;
    SelectButton* languageSelectButton() override;

    void refreshOptionLabels();
    void openLengthPopup();
    void openTonePopup();
    void openLanguagePopup();
    // Start: the new-book flow for bookSearch.
    void checkTokenAndStart();

    void showGuideOverlay();
    void startGuideSample();
    void presentGuideSummarizing(const BookModel& book);

    void setLoading(bool on) override;
    void setWaitingForLibrary(bool on) override;
    void showErrorPopup() override;
    void bookCreated(const BookModel& book) override;

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::weak_ptr<OptionsModal> weakSelf();
    void placeGuideButton();
    // The overlay shows while the details are on their way or the new book waits for the library.
    void showLoadingOverlay();

    std::shared_ptr<SummaryBookFlow> flow_;
    UserDefaultService& userdefault_;

    QWidget* scrollView_ = nullptr;
    QWidget* contentView_ = nullptr;
    FormatView* formatView_ = nullptr;
    LengthView* lengthView_ = nullptr;
    ToneView* toneView_ = nullptr;
    QLabel* languageLabel_ = nullptr;
    SelectButton* languageButton_ = nullptr;
    QWidget* footerView_ = nullptr;
    QWidget* lineView_ = nullptr;
    MainButton* nextButton_ = nullptr;
    LoadingView* loadingOpenSearchBookView_ = nullptr;
    bool loading_ = false;
    bool waitingForLibrary_ = false;
    QPointer<QWidget> guideBgView_;
    MainButton* guideButton_ = nullptr;
    QWidget* guideHand_ = nullptr;
};

}  // namespace vireloom
