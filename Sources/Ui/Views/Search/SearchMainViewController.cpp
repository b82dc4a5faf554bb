/*
 * Runs the search screen. setupViews builds the header and a scroll area whose content widget
 * holds the field, the categories, the result block, the suggestion strip and a large spinner.
 * setupRx wires the views' callbacks and the store's library, result and suggestion publishers,
 * then applies the initial state. Searches go through a SearchRequestFlow created on first use,
 * which reports back to this controller as its display. layoutPage stacks the blocks by their
 * preferred heights and sizes the scroll content. When the guide is on, the first results bring up
 * a spotlight step, whose card and hand placeGuideCard keeps over the grid.
 */
#include "SearchMainViewController.h"

#include "Extensions/ViewExtensions.h"
#include "Managers/MiniPlayerManager.h"
#include "Views/Guide/GuideBookView.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "AiSearchView.h"
#include "CategoryView.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/SpotlightOverlay.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/NotificationPopup.h"
#include "Extensions/Palette.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/CollectionView.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/ScrollingRoot.h"
#include "Framework/TapStream.h"
#include "ListOfBookSearchView.h"
#include "NewSearchResultView.h"
#include "NewSearchView.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "ViewModels/LibraryViewModel.h"
#include "ViewModels/SearchRequestFlow.h"
#include "ViewModels/SearchViewModel.h"
#include "Views/Summarize/Options/OptionsModal.h"
#include "Views/Summarize/SummarizingViewController.h"

namespace vireloom {

namespace {

constexpr const char* kStripTitle = "You May Want to Read";


}  // namespace

QWidget* SearchMainViewController::guideBgView() const { return guideBgView_; }

SearchMainViewController::SearchMainViewController() : libraryViewModel_(LibraryViewModel::shared()) {}

SearchMainViewController::~SearchMainViewController() = default;

// shared_from_this requires the controller to be owned by a shared_ptr already. Otherwise it
// throws bad_weak_ptr, so every path through weakSelf needs that ownership first.
std::weak_ptr<SearchMainViewController> SearchMainViewController::weakSelf() {
    return std::static_pointer_cast<SearchMainViewController>(shared_from_this());
}

// The flow is created on the first call and then reused. It receives this controller as its
// SearchRequestDisplay, so it can drive setSearchLoading, setLoadMoreLoading and the other display
// calls.
SearchRequestFlow& SearchMainViewController::requests() {
    if (!requests_) {
        std::shared_ptr<SearchRequestDisplay> display = weakSelf().lock();
        requests_ = std::make_shared<SearchRequestFlow>(display);
    }
    return *requests_;
}

// This fixed book feeds the guide step's card. Its cover list is empty.
BookSearchModel SearchMainViewController::exampleBook() {
    return BookSearchModel{"Atomic Habits", "An Easy & Proven Way to Build Good Habits & Break Bad Ones", "James Clear",
                           {}};
}

void SearchMainViewController::setupViews() {
    BaseViewController::setupViews();
    QWidget* root = view();
    placeScreenHeader();
    ScreenHeader* header = screenHeader();
    header->setupHeader("Search", false, false);
    // The close-while-loading button stays hidden until setSearchLoading(true) shows it.
    header->closeWhenLoadingButton()->hide();

    scrollView_ = new QScrollArea(root);
    scrollView_->setFrameShape(QFrame::NoFrame);
    // contentView_ is not resized by the scroll area. layoutPage gives it its full height, and
    // that height is what scrolls.
    scrollView_->setWidgetResizable(false);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both scroll bars are hidden, yet their values still scroll the content. placeGuideCard
    // relies on this.
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    contentView_ = new QWidget;
    fillBackground(contentView_, colorCream());
    fillBackground(scrollView_->viewport(), colorCream());
    scrollView_->setWidget(contentView_);

    searchView_ = new NewSearchView(contentView_);
    categoryView_ = new CategoryView(contentView_);
    resultSearchView_ = new NewSearchResultView(contentView_);
    youMayWantToReadView_ = new ListOfBookSearchView(contentView_);
    loadingView_ = new ActivityIndicator(ActivityIndicator::Style::large, contentView_);
    loadingView_->setColor(colorInk());
    // The results, the strip and the spinner stay hidden until results or a loading state arrive.
    resultSearchView_->hide();
    youMayWantToReadView_->hide();
    loadingView_->hide();
    placePopups();
    scrollView_->show();
    header->raise();
    // The page follows the heights of the blocks inside it.
    resultSearchView_->installEventFilter(this);
    layoutPage();
}

void SearchMainViewController::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    layoutPage();
}

bool SearchMainViewController::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches; the event is always passed on to the base class.
    if (watched == resultSearchView_ && event->type() == QEvent::Resize) placeGuideCard();
    return BaseViewController::eventFilter(watched, event);
}

namespace {
// The tour's book card, the hand's room under it, and the margin kept around both.
constexpr int kGuideCardHeight = 293, kGuideHandBelow = 30, kGuideMargin = 8;
}  // namespace

// This is 0 whenever no guide step needs room. It is set in showSearchGuide and reset once the
// options sheet from the step is shown.
double SearchMainViewController::shortestWindowHeight() const { return guideRoom_; }

void SearchMainViewController::layoutPage() {
    if (!scrollView_) return;
    QWidget* root = view();
    // QRect::bottom is inclusive, so adding 1 gives the first row below the header.
    const int headerBottom = screenHeader()->geometry().bottom() + 1;
    // On a page taller than the window, the results fill the page down to its end.
    const ScrollingRoot* page = ScrollingRoot::of(root);
    // pageHeight minus offset is where the page ends in root coordinates. For example, a 900-high
    // page scrolled by 100 ends at 800.
    const int pageBottom = page ? static_cast<int>(page->pageHeight() - page->offset()) : root->height();
    scrollView_->setGeometry(0, headerBottom, root->width(), std::max(0, pageBottom - headerBottom));
    const int w = root->width();
    const auto s = [](double v) { return static_cast<int>(scaled(v)); };
    // At a scale of 1 the field sits at y 20 and is 50 high, so the categories start at y 100.
    int y = s(20);
    searchView_->setGeometry(s(15), y, std::max(0, w - 2 * s(15)), 50);
    y += 50 + s(30);
    categoryView_->setGeometry(0, y, w, categoryView_->preferredHeight());
    const int tagsBottom = y + categoryView_->preferredHeight();
    // The spinner is centred 150 units below the category tags, over where results appear.
    loadingView_->setGeometry((w - s(60)) / 2, tagsBottom + s(150), s(60), s(60));
    y = tagsBottom + s(30);
    // Hidden results (none yet, or a search that failed) take no room.
    const int resultsHeight = resultSearchView_->isHidden() ? 0 : resultSearchView_->preferredHeight();
    resultSearchView_->setGeometry(0, y, w, resultsHeight);
    y += resultsHeight;
    // The 30-unit gap above the strip exists only when both the strip and the results take room.
    y += stripVisible_ && resultsHeight > 0 ? s(30) : 0;
    youMayWantToReadView_->setGeometry(0, y, w, youMayWantToReadView_->preferredHeight());
    y += youMayWantToReadView_->preferredHeight() + (stripVisible_ ? 80 : 0);
    // The last row scrolls clear of the mini player.
    y += std::max(0, bottomOverlayInset() + 16 - (stripVisible_ ? 80 : 0));
    // The widget's current y is the scroll area's scroll position, so keeping it keeps the page
    // where it was scrolled.
    contentView_->setGeometry(0, contentView_->y(), w, y);
    loadingView_->raise();
    // The guide card is placed again on every layout, so it follows the grid.
    placeGuideCard();
}

void SearchMainViewController::setupRx() {
    BaseViewController::setupRx();
    auto weak = weakSelf();
    auto main = sharedSchedulers().main;
    bindErrorPopupActions();
    // Every callback captures a weak pointer, so none of them keeps the controller alive after it
    // closes.
    notiPopup()->hidePopupAction = [weak] {
        if (auto self = weak.lock()) self->notiPopup()->hide();
    };
    notiPopup()->acceptAction = [weak] {
        if (auto self = weak.lock()) self->confirmCancelSearch();
    };
    throttledTaps(tapStream(screenHeader()->closeButton())).subscribe([weak](const Unit&) {
        if (auto self = weak.lock()) self->closeSearchScreen();
    }).disposed(disposeBag_);
    throttledTaps(tapStream(screenHeader()->closeWhenLoadingButton())).subscribe([weak](const Unit&) {
        if (auto self = weak.lock()) self->handleCloseWhileLoading();
    }).disposed(disposeBag_);

    searchView_->searchAction = [weak](const QString& text) {
        if (auto self = weak.lock()) self->searchByText(text);
    };
    categoryView_->actionStartSearch = [weak](const QString& title, CategoryIndexPath path) {
        if (auto self = weak.lock()) self->searchByCategory(title, path);
    };
    AiSearchView* grid = resultSearchView_->aiSearchView();
    // Load-more from the grid goes through the flow, like every other request.
    grid->actionLoadMore = [weak] {
        if (auto self = weak.lock()) self->requests().loadMoreResults();
    };
    grid->actionOpenBookSearchModel = [weak](const BookSearchModel& book, const std::string& cover) {
        if (auto self = weak.lock()) self->presentOptionsModal(book, cover);
    };
    youMayWantToReadView_->actionSelectBook = [weak](const BookSearchModel& book, const std::string& cover) {
        if (auto self = weak.lock()) self->presentOptionsModal(book, cover);
    };
    resultSearchView_->showErrPopupAction = [weak] {
        if (auto self = weak.lock()) self->showErrorPopup();
    };

    auto& store = ModelManagerImpl::shared();
    // Every library change is forwarded to the flow.
    store.libraryPublisher.asObservable().observeOn(main).subscribe([weak](const LibrarySnapshot& library) {
        if (auto self = weak.lock()) self->requests().handleLibraryChange(library);
    }).disposed(disposeBag_);
    store.searchResultPublisher.asObservable().observeOn(main).subscribe([weak](const SearchResultList& books) {
        if (auto self = weak.lock()) self->handleSearchResults(books);
    }).disposed(disposeBag_);
    store.suggestionBookPublisher.asObservable().observeOn(main).subscribe([weak](const SearchResultList& books) {
        if (auto self = weak.lock()) self->updateSuggestionStrip(books);
    }).disposed(disposeBag_);
    // This runs after the subscriptions, so the empty result list it publishes reaches
    // handleSearchResults and hides the result block.
    applyInitialSearchState();
}

void SearchMainViewController::applyInitialSearchState() {
    // Any earlier category selection is cleared before deciding whether a preset category applies.
    categoryView_->selectedIndex.reset();
    categoryView_->reloadTags();
    ModelManagerImpl::shared().searchResultPublisher.accept({});
    // With no preset index, or an empty category name, the screen opens in text mode.
    if (!selectIndex || cateSearch.empty()) {
        // The field takes the keyboard once the screen is on show.
        searchView_->searchTextField()->setFocus();
        // Focus may not take before the screen is shown, so viewDidAppear sets it again once.
        focusFieldOnAppear_ = true;
        return;
    }
    categoryView_->selectedIndex = selectIndex;
    categoryView_->reloadTags();
    categoryView_->scrollToSelectedCategory();
    // A preset category is selected, scrolled into view and searched straight away.
    startCategorySearch(cateSearch);
}

void SearchMainViewController::startCategorySearch(const std::string& category) {
    auto& flow = requests();
    flow.stateRequest = StateResquest::searchBook;
    flow.cateSearch = category;
    // In guide mode the spinner shows and searchDefaultCategory runs after 2 seconds instead of
    // startSearchRequest. The category is still stored on the flow.
    if (UserDefaultService::shared().isShowGuide()) {
        setSearchLoading(true);
        auto weak = weakSelf();
        sharedSchedulers().main->scheduleAfter(2.0, [weak] {
            if (auto self = weak.lock()) self->requests().searchDefaultCategory();
        });
        return;
    }
    flow.startSearchRequest();
}

void SearchMainViewController::searchByText(const QString& text) {
    if (!requests().searchByText(text.toStdString())) return;  // a search is on its way
    // Empty text keeps the category selection and returns focus to the field. Any other text
    // clears the selection.
    if (text.isEmpty()) {
        searchView_->searchTextField()->setFocus();
        return;
    }
    categoryView_->selectedIndex.reset();
    categoryView_->reloadTags();
}

void SearchMainViewController::searchByCategory(const QString& title, CategoryIndexPath indexPath) {
    auto& flow = requests();
    flow.stateRequest = StateResquest::searchBook;
    flow.cateSearch = title.toStdString();
    // A text left over from a search that never went out must not turn this into a text search.
    flow.inputSearch.clear();
    // The index is kept so the same category can be restored later.
    selectIndex = indexPath;
    flow.startSearchRequest();
    // Clearing the field emits no edit, and it also hides the clear button.
    searchView_->clearText();
}

void SearchMainViewController::setSearchLoading(bool on) {
    if (!loadingView_) return;
    if (on) {
        loadingView_->show();
        loadingView_->raise();
        loadingView_->startAnimating();
    } else {
        loadingView_->stopAnimating();
        loadingView_->hide();
    }
    // The strip hides while a search loads and comes back when loading ends.
    setSuggestionStripVisible(!on);
    categoryView_->shouldAllowSelection = !on;
    // While loading, the field ignores the mouse and loses keyboard focus, and category taps are
    // refused.
    searchView_->setAttribute(Qt::WA_TransparentForMouseEvents, on);
    if (on) searchView_->searchTextField()->clearFocus();
    // The close-while-loading button shows only while loading and is raised above the header.
    screenHeader()->closeWhenLoadingButton()->setVisible(on);
    if (on) screenHeader()->closeWhenLoadingButton()->raise();
}

void SearchMainViewController::setLoadMoreLoading(bool on) {
    AiSearchView* grid = resultSearchView_->aiSearchView();
    // The grid is reloaded so its footer redraws in the new loading state.
    grid->isLoading = on;
    grid->reloadData();
}

void SearchMainViewController::showErrorPopup() { BaseViewController::showErrorPopup(); }

void SearchMainViewController::handleSearchResults(const SearchResultList& books) {
    // Each non-empty list shows the results and the strip. In guide mode it also asks for the
    // step, which showSearchGuide ignores if a step already exists.
    if (!books.empty()) {
        resultSearchView_->show();
        setSuggestionStripVisible(true);
        if (UserDefaultService::shared().isShowGuide()) showSearchGuide(exampleBook());
    } else {
        resultSearchView_->hide();
        setSuggestionStripVisible(false);
    }
    layoutPage();
}

void SearchMainViewController::updateSuggestionStrip(const SearchResultList& books) {
    // The strip takes new data even while it is hidden.
    youMayWantToReadView_->setSuggestionData(kStripTitle, books);
}

void SearchMainViewController::setSuggestionStripVisible(bool visible) {
    stripVisible_ = visible;
    youMayWantToReadView_->setVisible(visible);
    // A collapsed strip reports no height, so layoutPage leaves no room for it.
    youMayWantToReadView_->setCollapsed(!visible);
    layoutPage();
}

QWidget* SearchMainViewController::makeGuideBookCard(QWidget* cover, const BookSearchModel& book) {
    auto* card = new GuideBookView(cover);
    card->setBook(QString::fromStdString(book.title), QString::fromStdString(book.author),
                  QString::fromStdString(book.subtitle));
    return card;
}

void SearchMainViewController::showSearchGuide(const BookSearchModel& book) {
    // guideBgView_ is kept, hidden, after the sheet appears, so at most one step is ever shown on
    // this screen.
    if (guideBgView_) return;
    QWidget* root = view();
    auto* cover = SpotlightOverlay::overScreen(root);
    guideBgView_ = cover;
    guideCard_ = makeGuideBookCard(cover, book);
    // A flat, transparent button over the card takes the step's taps.
    auto* button = new QPushButton(cover);
    button->setFlat(true);
    button->setStyleSheet("QPushButton { background: transparent; border: none; }");
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(QString::fromStdString(book.title));
    guideCardButton_ = button;
    guideHand_ = cover->addHand(colorCream());
    cover->showOnTop();
    // The page takes the room the step needs, then follows the card.
    guideRoom_ = screenHeader()->geometry().bottom() + 1 + kGuideCardHeight + kGuideHandBelow + 2 * kGuideMargin;
    if (auto* page = ScrollingRoot::of(root)) {
        layoutIfNeeded(root);
        // The cover is the connection's context, so the connection ends when the cover is
        // destroyed.
        QObject::connect(page, &ScrollingRoot::scrolled, cover, [weak = weakSelf()] {
            if (auto self = weak.lock()) self->layoutPage();
        });
    }
    placeGuideCard();
    auto weak = weakSelf();
    throttledTaps(tapStream(button)).subscribe([weak, book](const Unit&) {
        if (auto self = weak.lock()) self->openOptionsForGuideBook(book, "book_sample_7");
    }).disposed(disposeBag_);
}

void SearchMainViewController::placeGuideCard() {
    // Nothing is placed before the step exists or after the sheet has cleared guideCard_.
    if (!guideBgView_ || !guideCard_) return;
    QWidget* root = view();
    guideBgView_->setGeometry(root->rect());
    CollectionView* grid = resultSearchView_->aiSearchView()->resultCollectionView();
    // The step's book, with the hand under it, is first brought into the page's view.
    constexpr int kCardHeight = kGuideCardHeight, kHandBelow = kGuideHandBelow, kMargin = kGuideMargin;
    const int cardTop = grid->mapTo(contentView_, QPoint(0, 0)).y();
    QScrollBar* bar = scrollView_->verticalScrollBar();
    const int shown = scrollView_->viewport()->height();
    int value = bar->value();
    // Example: with the card top at 400, a view 500 high and a scroll value of 0, 400 + 293 + 30 +
    // 8 = 731 is past 500, so the value becomes 231.
    if (cardTop + kCardHeight + kHandBelow + kMargin > value + shown) value = cardTop + kCardHeight + kHandBelow + kMargin - shown;
    // When the view is shorter than the card and the hand, the card's top edge, with its margin,
    // is kept in view instead.
    value = std::min(value, cardTop - kMargin);
    bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
    // In a window too short for the header and the card, the screen's page brings the card up.
    if (auto* page = ScrollingRoot::of(root); page && page->maxOffset() > 0) {
        const QRect seen(grid->mapTo(root, QPoint(0, 0)), QSize(grid->width(), kCardHeight + kHandBelow));
        page->reveal(seen, kMargin);
    }
    const QPoint gridTop = guideBgView_->mapFrom(root, grid->mapTo(root, QPoint(0, 0)));
    // At a scale of 1 the card is (393 - 42) / 2 = 175 units wide.
    const int w = static_cast<int>((scaled(393) - 42) / 2);
    const QRect card(16, gridTop.y(), w, kCardHeight);
    guideCard_->setGeometry(card);
    guideCardButton_->setGeometry(card);
    guideCardButton_->raise();
    // Below the card's lower edge, but never past the window's bottom: there it rises onto the card.
    const int handTop = std::min(card.bottom() + 1 - 10, guideBgView_->height() - 40 - kMargin);
    // The 40-unit hand overlaps the card's right edge by 30. A card at x 16 that is 175 wide puts
    // the hand at x 161.
    guideHand_->setGeometry(card.right() + 1 + 10 - 40, handTop, 40, 40);
    guideHand_->raise();
}

void SearchMainViewController::openOptionsForGuideBook(const BookSearchModel& book, const std::string& cover) {
    // guideCard_ is cleared once the sheet is shown, so any later tap does nothing.
    if (!guideCard_) return;  // the card was taken already
    auto modal = std::make_shared<OptionsModal>();
    modal->cover = cover;
    modal->bookSearch = book;
    // The sheet opened from the step reports through delegateGuide, not delegate.
    modal->delegateGuide = shared_from_this();
    // The step, its dim and the results under it stay as they are while the sheet slides over them; once
    // it lies there, the dim is hidden but kept, so this screen never lays the overlay again, and nothing
    // places the card, nor moves the page to it, from then on.
    guideCardButton_->setEnabled(false);
    auto weak = weakSelf();
    // The completion runs after the sheet has been presented.
    present(modal, true, [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->guideBgView_) self->guideBgView_->hide();
        self->guideCard_ = nullptr;
        self->guideRoom_ = 0;
        layoutIfNeeded(self->view());
    });
}

void SearchMainViewController::presentOptionsModal(const BookSearchModel& book, const std::string& cover) {
    auto modal = std::make_shared<OptionsModal>();
    modal->cover = cover;
    modal->bookSearch = book;
    modal->delegate = weakSelf().lock();
    present(modal, true);
}

void SearchMainViewController::optionsModalDidCreateBook(const BookModel& book, bool isNew) {
    presentSummarizing(book, isNew);
}

void SearchMainViewController::presentSummarizing(const BookModel& book, bool isNew) {
    auto screen = SummarizingViewController::make(book, isNew);
    // The mini player is hidden before the summarizing screen is presented.
    hideMiniPlayer();
    present(screen, true);
}

void SearchMainViewController::closeSearchScreen() {
    // The shared results are emptied before the delegate is told.
    ModelManagerImpl::shared().searchResultPublisher.accept({});
    if (delegate) delegate->searchMainDidClose();
    dismissSoon();
}

void SearchMainViewController::handleCloseWhileLoading() {
    // In guide mode, the close-while-loading button does nothing.
    if (UserDefaultService::shared().isShowGuide()) return;
    showNotificationPopup(NotificationPopupType::cancelSearch);
    if (delegate) delegate->searchMainDidClose();
}

void SearchMainViewController::confirmCancelSearch() {
    notiPopup()->hide();
    // Accepting the popup cancels the running search and then closes the screen.
    requests().cancelRunningSearch();
    dismissSoon();
}

void SearchMainViewController::dismissSoon() {
    // Focus is dropped at once, and the dismissal follows 0.2 seconds later.
    searchView_->searchTextField()->clearFocus();
    auto weak = weakSelf();
    sharedSchedulers().main->scheduleAfter(0.2, [weak] {
        if (auto self = weak.lock()) self->dismiss(true);
    });
}

void SearchMainViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // The QPointer lets the callback tell whether the controller has been deleted before it lays
    // out the page.
    QPointer<SearchMainViewController> self(this);
    followBottomOverlays([self] {
        if (self) self->layoutPage();
    });
    // The field is focused on the first appearance only, and only when the initial state asked for
    // it.
    if (focusFieldOnAppear_) searchView_->searchTextField()->setFocus();
    focusFieldOnAppear_ = false;
    showInterstitialAfterDelay();
    showMiniPlayer();
}

void SearchMainViewController::showMiniPlayer() { MiniPlayerManager::shared().setMiniPlayerHidden(false, view()); }

void SearchMainViewController::hideMiniPlayer() { MiniPlayerManager::shared().setMiniPlayerHidden(true); }

}  // namespace vireloom
