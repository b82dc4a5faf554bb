#pragma once
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Bases/BaseViewController.h"
#include "CategoryIndexPath.h"
#include "Models/BookSearchModel.h"
#include "SearchMainDelegate.h"
#include "Services/SearchResultList.h"
#include "ViewModels/SearchRequestDisplay.h"
#include "Views/Summarize/Options/OptionsModalDelegate.h"

class QScrollArea;

namespace vireloom {

class ActivityIndicator;
class CategoryView;
class LibraryViewModel;
class ListOfBookSearchView;
class NewSearchResultView;
class NewSearchView;
class SearchRequestFlow;

// The screen on which the user finds a book to summarise: the search field, the category tags,
// the AI's results with load more and the suggestion strip on one scrolling page. A picked book
// opens the summary options; a saved one the summarising screen. In the guided tour it replays the
// stored suggestions and lays the example-book card over the first result.
class SearchMainViewController : public BaseViewController,
                                 public OptionsModalDelegate,
                                 public OptionsModalGuideDelegate,
                                 public SearchRequestDisplay {
    Q_OBJECT
public:
    SearchMainViewController();
    ~SearchMainViewController() override;

    // Set by the opener before presenting: the guided open presets a tag and its title and
    // listens for the close.
    std::optional<CategoryIndexPath> selectIndex;
    std::string cateSearch;
    std::shared_ptr<SearchMainDelegate> delegate;

    QScrollArea* scrollView() const { return scrollView_; }
    QWidget* contentView() const { return contentView_; }
    NewSearchView* searchView() const { return searchView_; }
    CategoryView* categoryView() const { return categoryView_; }
    ListOfBookSearchView* youMayWantToReadView() const { return youMayWantToReadView_; }
    NewSearchResultView* resultSearchView() const { return resultSearchView_; }
    ActivityIndicator* loadingView() const { return loadingView_; }
    QWidget* guideBgView() const;
    QWidget* guideCardButton() const { return guideCardButton_; }
    SearchRequestFlow& requests();

    // The fixed example book of the guided tour.
    static BookSearchModel exampleBook();

    void searchByText(const QString& text);
    void searchByCategory(const QString& title, CategoryIndexPath indexPath);
    void startCategorySearch(const std::string& category);
    void handleSearchResults(const SearchResultList& books);
    void updateSuggestionStrip(const SearchResultList& books);
    void setSuggestionStripVisible(bool visible);
    void showSearchGuide(const BookSearchModel& book);
    void openOptionsForGuideBook(const BookSearchModel& book, const std::string& cover);
    void presentOptionsModal(const BookSearchModel& book, const std::string& cover);
    void presentSummarizing(const BookModel& book, bool isNew);
    void closeSearchScreen();
    void handleCloseWhileLoading();
    void confirmCancelSearch();

    // SearchRequestDisplay
    void setSearchLoading(bool on) override;
    void setLoadMoreLoading(bool on) override;
    void showErrorPopup() override;

    // OptionsModalDelegate
    void optionsModalDidCreateBook(const BookModel& book, bool isNew) override;

protected:
    // Fits any window height: its page scrolls. While the tour points at a book, the header, the book's
    // card and the hand under it need the room of the whole window.
    double shortestWindowHeight() const override;
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::weak_ptr<SearchMainViewController> weakSelf();
    void applyInitialSearchState();
    void layoutPage();
    void placeGuideCard();
    // Leaves after the keyboard went away: 0.2 s later, animated.
    void dismissSoon();
    // The mini player belongs to the audio screens.
    void showMiniPlayer();
    void hideMiniPlayer();
    // The guided tour's example-book card, filled with `book`, on `cover`.
    QWidget* makeGuideBookCard(QWidget* cover, const BookSearchModel& book);

    std::shared_ptr<SearchRequestFlow> requests_;
    std::shared_ptr<LibraryViewModel> libraryViewModel_;
    QScrollArea* scrollView_ = nullptr;
    QWidget* contentView_ = nullptr;
    NewSearchView* searchView_ = nullptr;
    CategoryView* categoryView_ = nullptr;
    ListOfBookSearchView* youMayWantToReadView_ = nullptr;
    NewSearchResultView* resultSearchView_ = nullptr;
    ActivityIndicator* loadingView_ = nullptr;
    QPointer<QWidget> guideBgView_;
    QWidget* guideCard_ = nullptr;  // the tour's book card while the tour points at it
    int guideRoom_ = 0;  // the least window height while the tour points at a book
    QWidget* guideCardButton_ = nullptr;
    QWidget* guideHand_ = nullptr;
    bool stripVisible_ = true;
    bool focusFieldOnAppear_ = false;
};

}  // namespace vireloom
