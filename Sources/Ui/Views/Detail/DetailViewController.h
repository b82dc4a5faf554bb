#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Bases/BaseViewController.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/SpotlightOverlay.h"
#include "Framework/LayoutConstraint.h"
#include "Models/BookModel.h"
#include "Views/Detail/AdjustTextDelegate.h"
#include "Views/Detail/SelectChapterDelegate.h"
#include "Views/Detail/ToggleModeView.h"
#include "Views/Summarize/SummarizingDelegate.h"

class QImage;
class QLabel;

namespace vireloom {

class ActivityIndicator;
class AdjustBottomView;
class DetailViewControllerDelegate;
class DetailViewModel;
class LineProgressView;
class MainButton;
class NotificationSumPopup;
class ListenDetailView;
class RatingPopupController;
class ReadDetailView;
class SaveAndSharePopup;
class ToggleModeView;
class UserDefaultService;

// The screen on which a stored book is read and listened to: a header with the close button and
// the reading progress over the paged reader (read mode) or the listen view (listen mode), and the
// bottom bar with the mode switch, the chapter list and the display settings.
class DetailViewController : public BaseViewController, public SummarizingDelegate, public SelectChapterDelegate,
                             public AdjustTextDelegate {
    Q_OBJECT
public:
    DetailViewController();
    ~DetailViewController() override;

    // Set by the opener before presentation.
    std::weak_ptr<DetailViewControllerDelegate> updateDelegate;
    bool isCover = false;
    std::optional<BookModel> bookModel;
    std::int64_t currentIndex = 0;
    bool isReadMode = true;

    // The top bar reaches under the status bar, from every opener alike.
    bool coversStatusBar() const override { return true; }

    // The book's chapters as last read from the library.
    const std::vector<ChapterModel>& chapterArr() const { return chapterArr_; }
    float currentPercent() const { return currentPercent_; }
    bool isFullScreen() const { return isFullScreen_; }

    QWidget* topView() const { return topView_; }
    QWidget* progressFrame() const { return progressFrame_; }
    QLabel* progressPercentLabel() const { return progressPercentLabel_; }
    LineProgressView* progressView() const { return progressView_; }
    ReadDetailView* readDetailView() const { return readDetailView_; }
    // The listen mode's container; the listen view sits inside it.
    ListenDetailView* listenDetailView() const { return listenDetailView_; }
    AdjustBottomView* adjustBottomView() const { return adjustBottomView_; }
    QWidget* loadingView() const { return loadingView_; }
    NotificationSumPopup* notiSumPopup() const { return notiSumPopup_; }
    SaveAndSharePopup* saveAndSharePopup() const { return saveAndSharePopup_; }
    QWidget* guideBgView() const { return guideBgView_.data(); }
    QColor backgroundColor() const { return background_; }

    // How the summarising screens open a finished book: in read mode at its last read chapter, as
    // the root of a new navigation controller presented over full screen, animated, by `presenter`.
    static void openReader(ViewController& presenter, const BookModel& book);

    void toggleFullscreen();
    void setReadMode(bool isRead);
    void updateReadingProgress(float index);
    void reloadBookFromLibrary();
    void refreshDetail();
    void applyReadingMode(const QString& mode);
    void closeDetail();
    void selectChapter(std::int64_t index) override;
    // The rating popup over this screen, made on first use.
    RatingPopupController& rating();
    void scheduleRatingPopup();
    void showRatingPopup();
    void openStoreReview();
    void showChapterUnsummarizedPopup();
    void continueSummarizingAll();
    void showSaveAndSharePopup(const QString& title, const QString& author, const QString& idea);
    void saveKeyIdeaImage(const QImage& image);
    void shareKeyIdeaImage(const QImage& image);
    void openChapterList();
    void openDisplaySettings();
    void enableBackSwipe();
    // The display settings' size and font style, into the reader.
    void adjustText(int textSize, int fontStyle) override;

    // Listen mode: the speech of the current chapter.
    void requestChapterAudio();
    void showAudioLoading();
    void hideAudioLoading();
    void showAudioReady();
    // The speech request failed: the generate bar again, and why (a full disk, told as the store tells it).
    void showAudioFailure(bool diskFull);

    // First-run guide.
    void showDetailGuide();
    void guideToggleTapped(bool read);
    void showGenerateAudioGuide();
    void finishDetailGuide();
    ToggleModeView* guideToggle() const { return guideToggle_; }
    MainButton* guideAudioButton() const { return guideAudioButton_; }

    void summarizingDidFinish() override;
    void openSupportMail(const QString& description, const QString& code) override;

protected:
    // The header, the bottom row and, between them, the listen view at its least.
    double shortestWindowHeight() const override;
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;

private:
    void buildViews();
    void bindViews();
    // The reader takes the book, the chapters and the index, and shows the page 0.3 s later.
    void loadReader(const BookModel& book);
    void showListenChapter();
    void springIn(QWidget* card);
    // Steps on views that are built elsewhere and plugged in here later.
    void hideMiniPlayer();
    void listenViewShowGenerateBar(bool showGenerate);
    QWidget* listenGenerateAudioButton() const;

    std::shared_ptr<DetailViewModel> viewModel_;
    UserDefaultService& userDefault_;
    std::vector<ChapterModel> chapterArr_;
    float currentPercent_ = 0;
    bool isFullScreen_ = false;
    QColor background_;

    QWidget* topView_ = nullptr;
    QWidget* progressFrame_ = nullptr;
    QLabel* progressPercentLabel_ = nullptr;
    LineProgressView* progressView_ = nullptr;
    ReadDetailView* readDetailView_ = nullptr;
    ListenDetailView* listenDetailView_ = nullptr;
    std::unique_ptr<RatingPopupController> rating_;
    AdjustBottomView* adjustBottomView_ = nullptr;
    QWidget* loadingView_ = nullptr;
    ActivityIndicator* loadingIndicator_ = nullptr;
    NotificationSumPopup* notiSumPopup_ = nullptr;
    SaveAndSharePopup* saveAndSharePopup_ = nullptr;
    QPointer<SpotlightOverlay> guideBgView_;  // parented to the screen's view; null once the guide ended
    QPointer<ToggleModeView> guideToggle_;
    QPointer<QWidget> guideHint_;
    QPointer<MainButton> guideAudioButton_;
    ConstraintPtr headerHeightConstraint_;
    ConstraintPtr footerHeightConstraint_;
};

}  // namespace vireloom
