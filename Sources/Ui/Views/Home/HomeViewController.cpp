/*
 * Builds the home screen: a fixed header above a scroll area whose content widget holds the drawn
 * room (pictures, book shelf, suggestion strip, radio and its buttons), placed by hand in
 * `layoutRoom` from the shelf's fixed rectangle. `setupViews` must run before `setupRx`, which
 * wires taps, library and suggestion streams into the widgets it built. The radio cycles its
 * frames on the main scheduler, drawn once at its pixel size; after the first full draw, a frame
 * change repaints only the area where frames differ. It rests while Home is hidden or covered by a
 * non-custom presentation and resumes through `followRadioCover`. On a first run, a spotlight
 * overlay leads the user to search.
 */
#include "HomeViewController.h"

#include <QScrollArea>
#include <QScrollBar>

#include "Ads/InterstitialAdService.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/SpotlightOverlay.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/NavigationController.h"
#include "Framework/PresentationContainer.h"
#include "Framework/TapStream.h"
#include "Framework/Window.h"
#include "Managers/MiniPlayerManager.h"
#include "Platform/Console.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "ViewModels/BookCoverTable.h"
#include "ViewModels/HomeViewModel.h"
#include "ViewModels/SearchViewModel.h"
#include "Views/Audio/SetupSoundViewController.h"
#include "Views/Guide/GuideViewController.h"
#include "Views/Home/BookShelfView.h"
#include "Views/Home/HomeHeader.h"
#include "Views/Home/SuggestHomeView.h"
#include "Views/Library/LibraryViewController.h"
#include "Views/Overview/CoverViewController.h"
#include "Views/Rating/HomeReviewRequest.h"
#include "Views/Search/SearchMainViewController.h"
#include "Views/Settings/SettingViewController.h"
#include "Views/Summarize/Options/OptionsModal.h"
#include "Views/Summarize/SummarizingViewController.h"

namespace vireloom {

namespace {
// One full pass through every frame; each frame stays for this divided by the frame count, e.g.
// 0.5 s each with three frames.
constexpr double kRadioCycleSeconds = 1.5;
// The header row's height; the header widget is this plus `HomeHeader::infoRoom`, 55 + 12 = 67, so
// the info icon has room above the row.
constexpr int kHeaderHeight = 55;

// Each room picture keeps its proportions inside whatever rectangle `layoutRoom` gives it.
ImageView* makePicture(QWidget* parent, const QString& name) {
    auto* view = new ImageView(parent);
    view->setImageNamed(name);
    view->setContentMode(ImageView::ContentMode::aspectFit);
    return view;
}
}  // namespace

QWidget* HomeViewController::guideBgView() const { return guideBgView_; }

// The list joins the fixed room and header pictures, the radio frames and every sample cover in
// `BookCoverTable`, in that order.
QStringList HomeViewController::pictureNames() {
    QStringList names{"app_name", "ic_info",   "ic_magnifying_glass", "ic_setting", "painting", "sofa",
                      "plant",    "book_shelf", "frame_shelf",        "ic_add",     "button_shelf"};
    names << radioFrameNames();
    // The shelf's books and the suggestions wear the sample covers.
    for (int i = 0; i < BookCoverTable::count; ++i) names << QString::fromStdString(BookCoverTable::entry(i));
    return names;
}

QStringList HomeViewController::radioFrameNames() { return {"radio", "radio_2", "radio_3"}; }

HomeViewController::HomeViewController()
    : searchViewModel(std::make_shared<SearchViewModel>()), userDefault(UserDefaultService::shared()),
      viewModel(std::make_shared<HomeViewModel>()) {}

// Disposing the timer drops any scheduled `animateRadio` call. The guard on the parent matters: a
// parented overlay is deleted by its parent, while one detached by `openSearchFromGuide` has no
// owner but Home.
HomeViewController::~HomeViewController() {
    radioTimer_.dispose();
    // The overlay, once taken off the screen, belongs to Home alone.
    if (guideBgView_ && !guideBgView_->parentWidget()) delete guideBgView_.data();
}

// MARK: - Views

void HomeViewController::setupViews() {
    BaseViewController::setupViews();
    QWidget* root = view();

    // Bottom to top: the header, then the scroll view; in the room the furniture, the shelf, the
    // strip, the radio, its button and, topmost, the shelf button.
    headerView_ = new HomeHeader(root);
    // With both scroll bars off and the widget not resized by the area, `layoutRoom` alone sets
    // the content's size, and so how far the page scrolls.
    scrollView_ = new QScrollArea(root);
    scrollView_->setFrameShape(QFrame::NoFrame);
    scrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView_->setWidgetResizable(false);
    // The room is painted on the screen's cream, not on the scroll area's own grey.
    fillBackground(scrollView_->viewport(), colorCream());
    // Created without a parent; `setWidget` makes the scroll area its owner.
    contentView_ = new QWidget;
    contentView_->setAutoFillBackground(false);
    scrollView_->setWidget(contentView_);

    paintingImage_ = makePicture(contentView_, "painting");
    sofaImage_ = makePicture(contentView_, "sofa");
    plantImage_ = makePicture(contentView_, "plant");
    bookShelfView_ = new BookShelfView(contentView_);
    suggestBookView_ = new SuggestHomeView(contentView_);
    radioImageView_ = new ImageView(contentView_);
    radioImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    buttonRadioBtn_ = new SymbolButton(contentView_);
    buttonRadioBtn_->setSymbol(std::nullopt, 0);
    viewAllButton_ = new SymbolButton(contentView_);
    viewAllButton_->setSymbol(AppImage::named("button_shelf"), 84, 28);
    nameIconButton(buttonRadioBtn_, "Sounds");
    nameIconButton(viewAllButton_, "View all books");

    // The three radio frames are required; a missing one is left out of the cycle.
    for (const QString& name : radioFrameNames()) {
        // Only names whose picture loads join `radioFrames_`; `prepareRadioFrames` dereferences
        // each name's picture without checking, relying on this filter.
        if (AppImage::named(name)) radioFrames_.push_back(name);
        else Console::log("Missing radio frame: " + name.toStdString());
    }
    // Until the cycle draws its sized frames, the radio shows the first frame's plain picture;
    // `radioShowsFrames_` stays false until then.
    if (!radioFrames_.empty()) radioImageView_->setImageNamed(radioFrames_.front());

    // The header is pinned to the top, and the scroll area fills everything below it down to the
    // root's bottom.
    Anchors(headerView_).top(topOf(root));
    Anchors(headerView_).horizontalEdges(root);
    Anchors(headerView_).height(kHeaderHeight + HomeHeader::infoRoom);
    Anchors(scrollView_).top(bottomOf(headerView_));
    Anchors(scrollView_).horizontalEdges(root);
    Anchors(scrollView_).bottom(bottomOf(root));
    layoutRoom();
}

// Every layout pass re-places the room, since its positions depend on the viewport width and the
// bottom overlay inset.
void HomeViewController::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    layoutRoom();
}

// Places the room by fixed numbers from the right edge and from the shelf. At width 390 the
// painting is at (254, 30) and ends at y 154 (`bottom()` is the last row). The sofa is at (120,
// 184), the plant at (277, 286), the view-all button at (158, 17), the radio at (278, 438) and the
// strip at y 555.
void HomeViewController::layoutRoom() {
    // Returns before `setupViews` has built the room, when none of these widgets exists yet.
    if (!contentView_) return;
    // The wider of the two is taken, so the room is never laid out narrower than the screen.
    const int width = std::max(scrollView_->viewport()->width(), view()->width());
    const QRect shelf(16, 27, 257, 513);
    bookShelfView_->setGeometry(shelf);
    paintingImage_->setGeometry(width - 44 - 92, 30, 92, 125);
    const QRect sofa(width - 3 - 267, paintingImage_->geometry().bottom() + 1 + 29, 267, 241);
    sofaImage_->setGeometry(sofa);
    plantImage_->setGeometry(sofa.x() + sofa.width() - 110, sofa.y() + sofa.height() - 139, 110, 139);
    viewAllButton_->setGeometry(shelf.x() + shelf.width() - 31 - 84, shelf.y() - 10, 84, 28);
    const QRect radio(shelf.x() + shelf.width() + 5, shelf.y() + shelf.height() - 102, 112, 102);
    radioImageView_->setGeometry(radio);
    buttonRadioBtn_->setGeometry(radio);
    const int stripTop = shelf.y() + shelf.height() + 15;
    const int stripHeight = suggestBookView_->sizeHint().height();
    suggestBookView_->setGeometry(0, stripTop, width, stripHeight);
    // The strip's last line scrolls clear of the mini player.
    contentView_->resize(width, stripTop + stripHeight + std::max(80, bottomOverlayInset() + 16));
    placeGuideButton();
}

// The radio's size in device pixels, e.g. 112×102 at ratio 2.0 gives 224×204; frames are drawn at
// this size so copying them needs no scaling.
QSize HomeViewController::radioPixels() const {
    return (QSizeF(radioImageView_->size()) * radioImageView_->devicePixelRatioF()).toSize();
}

// Ready only when the cached images match the current pixel size and there is one per frame name;
// a resize or a change of screen ratio makes them stale.
bool HomeViewController::radioFramesReady() const {
    return radioPixels() == radioFramesPixels_ && radioFrameImages_.size() == radioFrames_.size();
}

// Does no work and returns false when the frames are ready. Otherwise each frame is drawn
// aspect-fit into the radio's pixels, at least 1×1, tagged with the ratio, and kept both as a raw
// image for the comparison below and as an `AppImage` for display.
bool HomeViewController::prepareRadioFrames() {
    if (radioFramesReady()) return false;
    const qreal ratio = radioImageView_->devicePixelRatioF();
    const QSize pixels = radioPixels();
    radioFrameImages_.clear();
    radioFramesPixels_ = pixels;
    std::vector<QImage> frames;
    for (const QString& name : radioFrames_) {
        const auto picture = AppImage::named(name);
        const QSizeF fitted = AppImage::aspectFitRect(picture->size(), QRectF(QPointF(), QSizeF(pixels))).size();
        QImage frame = picture->toImage(fitted.toSize().expandedTo(QSize(1, 1)));
        frame.setDevicePixelRatio(ratio);
        frames.push_back(frame);
        radioFrameImages_.push_back(AppImage::fromImage(std::move(frame)));
    }
    // The pixels that differ between the first frame and any other, taken to the radio's coordinates.
    QRect changing;
    // Any frame of a different size makes the whole first frame count as changing; once `changing`
    // covers the full rectangle, the row loop stops at once, so later frames' rows are never read.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        if (frames[i].size() != frames[0].size()) changing = frames[0].rect();
        for (int y = 0; y < frames[0].height() && changing != frames[0].rect(); ++y) {
            const auto* a = reinterpret_cast<const QRgb*>(frames[0].constScanLine(y));
            const auto* b = reinterpret_cast<const QRgb*>(frames[i].constScanLine(y));
            for (int x = 0; x < frames[0].width(); ++x)
                if (a[x] != b[x]) changing |= QRect(x, y, 1, 1);
        }
    }
    // Emptied first, so identical frames, or none, leave no changing area.
    radioChangingRect_ = QRect();
    if (!frames.empty() && !changing.isEmpty()) {
        // Maps the pixel rectangle into the radio's coordinates: the first frame's aspect-fit
        // offset plus the pixels divided by the ratio. At ratio 2, pixels (40, 20) sized 60×30
        // become the offset plus (20, 10), sized 30×15.
        const QRectF shown = AppImage::aspectFitRect(radioFrameImages_.front().size(), radioImageView_->rect());
        const QRectF rect(shown.topLeft() + QPointF(changing.topLeft()) / ratio, QSizeF(changing.size()) / ratio);
        // A pixel more on each side for the smoothing where a frame lands between pixels.
        radioChangingRect_ = rect.toAlignedRect().adjusted(-1, -1, 1, 1) & radioImageView_->rect();
    }
    return true;
}

// Any presented layer whose style is not custom counts as covering; without a window, nothing
// covers the radio.
bool HomeViewController::radioCovered() const {
    const Window* shownIn = window();
    if (!shownIn) return false;
    for (const PresentationContainer* layer : shownIn->presentations())
        if (layer->style() != ModalPresentationStyle::custom) return true;
    return false;
}

// Restarts the cycle only when nothing is playing, so an already running or pending chain is not
// doubled. It resumes from `radioFrame_`, where the radio rested.
void HomeViewController::followRadioCover() {
    if (radioCovered()) {
        radioTimer_.dispose();
        radioPlaying_ = false;
    } else if (isVisible() && !radioPlaying_) {
        animateRadio(radioFrame_);
    }
}

// Disposing first keeps a single chain of timers alive. The frame wraps by the frame count, e.g.
// frame 3 with three frames shows frame 0.
void HomeViewController::animateRadio(std::size_t frame, bool drawFramesNow) {
    radioTimer_.dispose();
    radioPlaying_ = false;
    if (radioFrames_.empty()) return;
    radioFrame_ = frame % radioFrames_.size();
    // Under a screen the radio rests; it plays on when the screen is gone (see followRadioCover).
    if (radioCovered()) return;
    // The scheduled calls run later; the `QPointer` turns them into no-ops if Home has been
    // destroyed by then.
    QPointer<HomeViewController> self(this);
    if (!radioFramesReady() && !drawFramesNow) {
        // Frames to draw wait for a pass of their own: the appearance that starts the cycle has its own
        // work. Meanwhile the radio shows the picture it has.
        radioPlaying_ = true;
        radioTimer_ = sharedSchedulers().main->schedule([self, frame] {
            if (self) self->animateRadio(frame, true);
        });
        return;
    }
    const bool drawnAnew = prepareRadioFrames();
    // A full set is needed the first time sized frames are shown (the view held the plain picture)
    // or after they were redrawn; otherwise only the changing area is repainted.
    if (drawnAnew || !radioShowsFrames_) radioImageView_->setImage(radioFrameImages_[radioFrame_]);
    else radioImageView_->setImage(radioFrameImages_[radioFrame_], radioChangingRect_);
    radioShowsFrames_ = true;
    radioPlaying_ = true;
    // Each step schedules the next one with the frame index plus one; the wrap happens in the next
    // call.
    radioTimer_ = sharedSchedulers().main->scheduleAfter(kRadioCycleSeconds / static_cast<double>(radioFrames_.size()),
                                                         [self] {
                                                             if (self) self->animateRadio(self->radioFrame_ + 1);
                                                         });
}

// MARK: - Bindings

void HomeViewController::setupRx() {
    // Every binding below uses widgets made in `setupViews`, which must have run first.
    BaseViewController::setupRx();
    scheduleHomeReviewRequest();

    QPointer<HomeViewController> self(this);
    // Taps are throttled, so quick repeats do not present the sound screen twice.
    throttledTaps(tapStream(buttonRadioBtn_))
        .subscribe([self](const Unit&) {
            if (self) self->openSoundScreen();
        })
        .disposed(disposeBag_);
    throttledTaps(tapStream(viewAllButton_))
        .subscribe([self](const Unit&) {
            if (self) self->openLibrary();
        })
        .disposed(disposeBag_);

    headerView_->onOpenExploreAction = [self] {
        if (self) self->openExplore();
    };
    headerView_->onOpenSettingAction = [self] {
        if (self) self->openSetting();
    };
    headerView_->onOpenGuideAction = [self] {
        if (self) self->openGuide();
    };
    suggestBookView_->actionSelectBook = [self](const BookSearchModel& book, const QString& cover) {
        if (self) self->openSuggestedBook(book, cover);
    };
    bookShelfView_->tapItemAction = [self](const BookModel& book) {
        if (self) self->openShelfBook(book);
    };
    // The shelf's add-book item opens the same plain search as the header's search button.
    bookShelfView_->tapAddBookAction = [self] {
        if (self) self->openExplore();
    };

    // Library snapshots may arrive off the main thread; they are moved to the main scheduler
    // before they touch the shelf.
    viewModel->modelManager.libraryPublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([self](const LibrarySnapshot& books) {
            if (self) self->bookShelfView_->setShelfBooks(books);
        })
        .disposed(disposeBag_);
    // A large library loads for seconds after the start: the shelf says so until its books are in, which
    // reach it through the main queue, as the sign's end does after them.
    bookShelfView_->setLibraryLoading(!viewModel->modelManager.isLoaded());
    viewModel->modelManager.whenLoaded([self] {
        sharedSchedulers().main->schedule([self] {
            if (self) self->bookShelfView_->setLibraryLoading(false);
        });
    });
    searchViewModel->modelManager.suggestionBookPublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([self](const SearchResultList& books) {
            if (!self) return;
            // The strip's height follows its books, and `layoutRoom` reads that height for the
            // strip and the content size, so the room is laid out again.
            self->suggestBookView_->setSuggestedBooks("Book Suggestion", books);
            self->layoutRoom();
        })
        .disposed(disposeBag_);
}

void HomeViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Each appearance restarts the cycle from the first frame; a drawing that is still needed
    // waits for a later pass.
    animateRadio(0);
}

void HomeViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    // Covered by another screen: the radio rests, so nothing wakes the app for it.
    radioTimer_.dispose();
    radioPlaying_ = false;
}

void HomeViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    QPointer<HomeViewController> self(this);
    // The content's bottom margin depends on the bottom overlay inset, so the room is laid out
    // again whenever the overlays change.
    followBottomOverlays([self] {
        if (self) self->layoutRoom();
    });
    // A screen over Home that leaves it in place (the library, search) rests the radio at once;
    // the radio plays on once the last such screen is gone.
    if (Window* shownIn = window(); shownIn && !followsPresentations_) {
        followsPresentations_ = true;
        QObject::connect(shownIn, &Window::presentationsChanged, view(), [self] {
            if (self) self->followRadioCover();
        });
    }
    // Back from a full screen: that screen's layer was still there when Home was about to appear.
    followRadioCover();
    // The first appearance only sets the flag and starts the ad pacing; every later one goes on to
    // `showInterstitialAfterDelay`.
    stampFirstInterstitialTime();
    showMiniPlayer();
    // The overlay is offered on every appearance while the setting asks for it;
    // `showHomeGuideOverlay` itself builds it only once.
    if (userDefault.isShowGuide()) showHomeGuideOverlay();
}

void HomeViewController::stampFirstInterstitialTime() {
    if (isCanShowInter_) {
        showInterstitialAfterDelay();
        return;
    }
    isCanShowInter_ = true;
    InterstitialAdService::startPacingIfUnset();
}

// MARK: - Guided tour

void HomeViewController::showHomeGuideOverlay() {
    // `guideBgView_` stays set after the overlay is detached, so the tour is built at most once
    // per controller.
    if (guideBgView_) return;
    QWidget* root = view();
    // The header's search button shows through a hole in the dim, in its own colours; the tour's
    // button over the hole only takes the tap.
    auto* overlay = SpotlightOverlay::overScreen(root);
    overlay->spotlight(headerView_->moreButton(), 4, 24);
    guideBgView_ = overlay;

    guideSearchButton_ = new SymbolButton(overlay);
    guideSearchButton_->setSymbol(std::nullopt, 0);
    nameIconButton(guideSearchButton_, "Search");
    overlay->addHand(colorCream());

    QPointer<HomeViewController> self(this);
    throttledTaps(tapStream(guideSearchButton_))
        .subscribe([self](const Unit&) {
            if (self) self->openSearchFromGuide();
        })
        .disposed(disposeBag_);

    overlay->showOnTop();
    // An error already shown (the store could not be opened as usual) stays readable above the tour.
    if (errorPopup()->parentWidget() == root && errorPopup()->isVisible()) errorPopup()->raise();
    placeGuideButton();
}

// Does nothing without an overlay, or once it is detached. Both layouts are forced first so the
// search button's position is current before it is mapped.
void HomeViewController::placeGuideButton() {
    if (!guideBgView_ || !guideSearchButton_ || !guideBgView_->parentWidget()) return;
    layoutIfNeeded(view());
    layoutIfNeeded(headerView_);
    const QWidget* target = headerView_->moreButton();
    const QRect frame(target->mapTo(view(), QPoint(0, 0)), target->size());
    // The tour's button sits exactly over the header's search button, in root coordinates.
    guideSearchButton_->setGeometry(frame);
    // The hand sits below and to the right of the button: for a 40×40 button at (300, 20), the
    // hand is at (310, 50), sized 40×40.
    if (auto* hand = guideBgView_->findChild<QWidget*>("guideHand"))
        hand->setGeometry(frame.x() + frame.width() + 10 - 40, frame.y() + frame.height() - 10, 40, 40);
}

// Detaching the overlay (hide, drop its constraints, unparent) ends the tour; the destructor later
// deletes it. The search then opens on category 0, with Home as delegate so it hears of the close.
void HomeViewController::openSearchFromGuide() {
    if (guideBgView_ && guideBgView_->parentWidget()) {
        guideBgView_->hide();
        removeConstraints(guideBgView_);
        guideBgView_->setParent(nullptr);
    }
    auto search = makeSearchScreen(0, "Personal Development", true);
    if (!search) return;
    search->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    present(search, true);
}

std::shared_ptr<ViewController> HomeViewController::makeSearchScreen(std::optional<int> categoryPosition,
                                                                     const QString& categoryName, bool homeAsDelegate) {
    auto search = std::make_shared<SearchMainViewController>();
    if (categoryPosition) search->selectIndex = CategoryIndexPath{0, *categoryPosition};
    search->cateSearch = categoryName.toStdString();
    // `shared_from_this` requires Home itself to be owned by a `std::shared_ptr`.
    if (homeAsDelegate) search->delegate = std::static_pointer_cast<HomeViewController>(shared_from_this());
    return search;
}

void HomeViewController::searchMainDidClose() { resetSearchResults(); }

// Publishing an empty list clears the results the search screen showed.
void HomeViewController::resetSearchResults() { viewModel->modelManager.searchResultPublisher.accept({}); }

// MARK: - Opening screens

void HomeViewController::openSoundScreen() {
    auto screen = makeSoundScreen();
    if (!screen) return;
    screen->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    present(screen, true);
}

// Over full screen is not a custom style, so `radioCovered` rests the radio while the library is
// shown.
void HomeViewController::openLibrary() {
    auto nav = std::make_shared<NavigationController>(std::make_shared<LibraryViewController>());
    nav->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    present(nav, true);
}

void HomeViewController::openExplore() {
    auto search = makeSearchScreen(std::nullopt, QString(), false);
    if (!search) return;
    // Over the current context: Home stays underneath.
    search->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
    present(search, true);
}

// Settings is pushed rather than presented; without a navigation controller the tap does nothing.
void HomeViewController::openSetting() {
    auto* nav = navigationController();
    if (!nav) return;
    if (auto screen = makeSettingScreen()) nav->pushViewController(screen, true);
}

void HomeViewController::openGuide() {
    auto guide = makeGuideScreen();
    if (!guide) return;
    guide->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    present(guide, true);
}

void HomeViewController::openSuggestedBook(const BookSearchModel& book, const QString& cover) {
    auto modal = std::make_shared<OptionsModal>();
    modal->bookSearch = book;
    modal->cover = cover.toStdString();
    // Home as delegate receives `optionsModalDidCreateBook` and starts summarizing from there.
    modal->delegate = std::static_pointer_cast<HomeViewController>(shared_from_this());
    present(modal, true);
}

void HomeViewController::openShelfBook(const BookModel& book) {
    auto* nav = navigationController();
    if (!nav) return;
    if (auto cover = makeCoverScreen(book)) nav->pushViewController(cover, true);
}

void HomeViewController::optionsModalDidCreateBook(const BookModel& book, bool isNew) {
    startSummarizingFromHome(book, isNew);
}

// The mini player is hidden before the summarizing screen; `viewDidAppear` shows it again when
// Home returns.
void HomeViewController::startSummarizingFromHome(const BookModel& book, bool isNew) {
    auto summarizing = SummarizingViewController::make(book, isNew);
    hideMiniPlayer();
    summarizing->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    present(summarizing, true);
}

// MARK: - Review request

void HomeViewController::scheduleHomeReviewRequest() { HomeReviewRequest::scheduleHomeReviewRequest(this, disposeBag_); }

void HomeViewController::requestStoreReview() { HomeReviewRequest::requestStoreReview(this); }

// MARK: - Screens other engineers build

std::shared_ptr<ViewController> HomeViewController::makeSoundScreen() { return SetupSoundViewController::make(); }

std::shared_ptr<ViewController> HomeViewController::makeGuideScreen() { return std::make_shared<GuideViewController>(); }

std::shared_ptr<ViewController> HomeViewController::makeCoverScreen(const BookModel& book) {
    auto cover = std::make_shared<CoverViewController>();
    cover->bookModel = book;
    return cover;
}

std::shared_ptr<ViewController> HomeViewController::makeSettingScreen() {
    return std::make_shared<SettingViewController>();
}

// Showing passes `view()`, so the mini player is shown with Home's view; hiding passes none.
void HomeViewController::showMiniPlayer() { MiniPlayerManager::shared().setMiniPlayerHidden(false, view()); }

void HomeViewController::hideMiniPlayer() { MiniPlayerManager::shared().setMiniPlayerHidden(true); }

}  // namespace vireloom
