#pragma once
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "Bases/BaseViewController.h"
#include "Models/BookFullOptionModel.h"
#include "Models/BookLanguageModel.h"
#include "Models/BookSearchModel.h"
#include "ViewModels/AccessTokenRenewal.h"
#include "OptionsModalDelegate.h"
#include "Views/Summarize/Popups/LanguagePopupDelegate.h"
#include "Views/Summarize/Popups/LengthPopupDelegate.h"
#include "Views/Summarize/Popups/TonePopupDelegate.h"

class QLabel;

namespace vireloom {

class FormatView;
class LengthView;
class LibraryViewModel;
class LoadingView;
class MainButton;
class SearchViewModel;
class SelectButton;
class ToneView;
class UserDefaultService;

// The sheet in which a proposed book gets its summary options; Start fetches the book's details in
// the chosen language, stores the new book and hands it to the delegate. In the guided tour an
// overlay over Start stores the bundled example book instead.
class OptionsModal : public BaseViewController,
                     public TonePopupDelegate,
                     public LengthPopupDelegate,
                     public LanguagePopupDelegate {
    Q_OBJECT
public:
    OptionsModal();

    std::shared_ptr<OptionsModalDelegate> delegate;
    // The screen that presents the guided summarising screen; it adopts OptionsModalGuideDelegate.
    std::shared_ptr<ViewController> delegateGuide;
    std::optional<BookSearchModel> bookSearch;
    std::string cover;
    double timeGen = 0;
    std::string idBook;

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
    void checkTokenAndStart();
    void checkModalAccessToken();
    AccessTokenRenewal& tokenRenewal();
    void handleOptionsTokenFailure();
    void requestBookInLanguage(const BookSearchModel& book);
    void handleBookInLanguage(const BookLanguageModel& reply);
    void createSummaryBook(const BookFullOptionModel& option);
    void handleBookRequestError(const AppError& error);

    void showGuideOverlay();
    void startGuideSample();
    ChapterModel copyGuideChapterAudio(int index, ChapterModel chapter, const std::string& bookId) const;
    void presentGuideSummarizing(const BookModel& book);

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::weak_ptr<OptionsModal> weakSelf();
    void showLoading(bool show);
    void placeGuideButton();

    std::shared_ptr<SearchViewModel> viewModel_;
    std::shared_ptr<AccessTokenRenewal> tokenRenewal_;
    std::shared_ptr<LibraryViewModel> libraryViewModel_;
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
    QPointer<QWidget> guideBgView_;
    MainButton* guideButton_ = nullptr;
    QWidget* guideHand_ = nullptr;
};

}  // namespace vireloom
