#pragma once
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "Bases/BaseViewController.h"
#include "Extensions/AppImage.h"
#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"
#include "Rx/Disposable.h"
#include "Views/Search/SearchMainDelegate.h"
#include "Views/Summarize/Options/OptionsModalDelegate.h"

class QScrollArea;

namespace vireloom {

class BookShelfView;
class HomeHeader;
class HomeViewModel;
class ImageView;
class SearchViewModel;
class SuggestHomeView;
class SymbolButton;
class UserDefaultService;

// The hub: a drawn reading room with the library on a wall shelf, an animated radio for the
// background sounds, AI suggestions under the shelf, and a fixed header with search, guide and
// settings. On the first run it lays the guided-tour overlay over the search button.
class HomeViewController : public BaseViewController, public OptionsModalDelegate, public SearchMainDelegate {
    Q_OBJECT
public:
    HomeViewController();
    // The search screen closed: its results are emptied for the next opening.
    void searchMainDidClose() override;
    ~HomeViewController() override;

    QScrollArea* scrollView() const { return scrollView_; }
    QWidget* contentView() const { return contentView_; }
    ImageView* radioImageView() const { return radioImageView_; }
    SymbolButton* buttonRadioBtn() const { return buttonRadioBtn_; }
    HomeHeader* headerView() const { return headerView_; }
    ImageView* paintingImage() const { return paintingImage_; }
    ImageView* sofaImage() const { return sofaImage_; }
    ImageView* plantImage() const { return plantImage_; }
    BookShelfView* bookShelfView() const { return bookShelfView_; }
    SuggestHomeView* suggestBookView() const { return suggestBookView_; }
    SymbolButton* viewAllButton() const { return viewAllButton_; }
    // The guided-tour overlay once built; stays set after the overlay is removed.
    QWidget* guideBgView() const;
    // The pictures Home and its shelf show, by name: read ahead, they are ready when Home is pushed and
    // when the books come onto the shelf.
    static QStringList pictureNames();
    // The highlighted search button on the overlay.
    SymbolButton* guideSearchButton() const { return guideSearchButton_; }
    bool isCanShowInter() const { return isCanShowInter_; }
    // The radio frames it cycles through (the ones found among the resources).
    int radioFrameCount() const { return static_cast<int>(radioFrames_.size()); }

    // The interstitial step of each appearance.
    void stampFirstInterstitialTime();
    void showHomeGuideOverlay();
    void openSearchFromGuide();
    // The search screen opened from Home: with a category (the tour) or plain.
    std::shared_ptr<ViewController> makeSearchScreen(std::optional<int> categoryPosition, const QString& categoryName,
                                                     bool homeAsDelegate);
    // What the search screen calls when a search opened from the tour closes.
    void resetSearchResults();
    void startSummarizingFromHome(const BookModel& book, bool isNew);
    void optionsModalDidCreateBook(const BookModel& book, bool isNew) override;
    void scheduleHomeReviewRequest();
    void requestStoreReview();

    // The taps' destinations.
    void openSoundScreen();
    void openLibrary();
    void openExplore();
    void openSetting();
    void openGuide();
    void openSuggestedBook(const BookSearchModel& book, const QString& cover);
    void openShelfBook(const BookModel& book);

protected:
    // Fits any window height: its page scrolls.
    double shortestWindowHeight() const override { return 0; }
    void setupViews() override;
    void setupRx() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void layoutRoom();
    void placeGuideButton();
    // Shows `frame` and plays on from it; frames not yet drawn at the radio's size are drawn in a pass
    // of their own unless `drawFramesNow`.
    void animateRadio(std::size_t frame, bool drawFramesNow = false);
    // Whether a screen presented over Home hides the radio (a transparent popup leaves it seen).
    bool radioCovered() const;
    // Rests the radio while a screen covers Home; plays it on, from the frame it rests on, once
    // Home is shown and uncovered.
    void followRadioCover();
    // The frames drawn once at the radio's size and the screen's pixel ratio, then only copied; true
    // when they were drawn anew.
    bool prepareRadioFrames();
    bool radioFramesReady() const;
    static QStringList radioFrameNames();
    QSize radioPixels() const;
    void showMiniPlayer();
    void hideMiniPlayer();
    std::shared_ptr<ViewController> makeSoundScreen();
    std::shared_ptr<ViewController> makeGuideScreen();
    std::shared_ptr<ViewController> makeCoverScreen(const BookModel& book);
    std::shared_ptr<ViewController> makeSettingScreen();

    QScrollArea* scrollView_ = nullptr;
    QWidget* contentView_ = nullptr;
    ImageView* radioImageView_ = nullptr;
    SymbolButton* buttonRadioBtn_ = nullptr;
    HomeHeader* headerView_ = nullptr;
    ImageView* paintingImage_ = nullptr;
    ImageView* sofaImage_ = nullptr;
    ImageView* plantImage_ = nullptr;
    BookShelfView* bookShelfView_ = nullptr;
    SuggestHomeView* suggestBookView_ = nullptr;
    SymbolButton* viewAllButton_ = nullptr;
    QPointer<QWidget> guideBgView_;
    SymbolButton* guideSearchButton_ = nullptr;
    std::shared_ptr<SearchViewModel> searchViewModel;
    UserDefaultService& userDefault;
    std::shared_ptr<HomeViewModel> viewModel;
    bool isCanShowInter_ = false;
    std::vector<QString> radioFrames_;
    std::vector<AppImage> radioFrameImages_;
    QSize radioFramesPixels_;
    // The part of the radio where its frames differ (in the radio's coordinates): a change of frame
    // paints that alone, the needle and the waves, rather than the whole radio and the room behind it.
    QRect radioChangingRect_;
    bool radioShowsFrames_ = false;
    std::size_t radioFrame_ = 0;
    bool radioPlaying_ = false;
    bool followsPresentations_ = false;
    Disposable radioTimer_;
};

}  // namespace vireloom
