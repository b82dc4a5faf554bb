/*
 * UI tests that lay screens of the app out in a window of the phone's width and several short
 * heights, then check what can be seen by hit-testing, wheel scrolling, clicking and grabbing the
 * window. Sight builds each case's world: its constructor fixes the screen size and installs a
 * counting ad service, and its destructor stops audio and tears the window down. Its helpers start
 * a local backend and the stores, show or present a screen, scroll until a control shows whole,
 * and measure a scroll thumb's contrast by grabbing the window with and without the bar. A table
 * of scrolling screens drives the scroll bar test at four heights. The other cases check
 * onboarding pictures, the reader, the music page, the summarizing ring, choice lists, the cover
 * picker and the share sheet's file dialog.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QFileDialog>
#include <QStyle>
#include <QTimer>
#include <functional>
#include <memory>

#include "Ads/InterstitialAdService.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Others/CustomCircularProgressView.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Desktop/ShareSheet.h"
#include "Desktop/StoreReview.h"
#include "DevBackend.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/ColorContrast.h"
#include "Framework/NavigationController.h"
#include "Framework/ScrollIndicator.h"
#include "Framework/ScrollingRoot.h"
#include "Framework/Window.h"
#include "Managers/MiniPlayerManager.h"
#include "Platform/ScreenMetrics.h"
#include "Services/ModelManagerImpl.h"
#include "Services/MultiAudioService.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/BundledRemoteConfig.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/ShownWindow.h"
#include "Support/Ui/FreshStores.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/ScreenTestSupport.h"
#include "Views/Audio/SelectNoiseView.h"
#include "Views/Audio/SelectedSoundViewController.h"
#include "Views/Audio/SetupSoundViewController.h"
#include "Views/Audio/SoundView.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Library/LibraryView.h"
#include "Views/Library/LibraryViewController.h"
#include "Views/Onboarding/OnboardingV1MainCell.h"
#include "Views/Onboarding/OnboardingV1ViewController.h"
#include "Views/Overview/CoverBookViewController.h"
#include "Views/Overview/CoverViewController.h"
#include "Views/Search/SearchMainViewController.h"
#include "Views/Settings/SettingViewController.h"
#include "Views/Summarize/GuideSummarizingViewController.h"
#include "Views/Summarize/OptionCells/OptionnalCell.h"
#include "Views/Summarize/OptionViews/SelectButton.h"
#include "Views/Summarize/Options/OptionsModal.h"
#include "Views/Summarize/Popups/OptionPopup.h"

using namespace vireloom;

namespace {

// One screen of the app in a window of the phone's width and the given height, in a fresh world: the
// heights a 1366×768 screen gives at 100 % with panels, and at 150 % and 200 % (852, 629, 477, 358).
struct Sight {
    test::TestEnvironment env;
    DevBackend backend;
    // Installed as the shared interstitial service for the Sight's life, so the ads screens ask
    // for reach this object.
    test::CountingInterstitials interstitials;
    // Set by show; each call replaces and destroys the previous window, so a Sight holds one shown
    // window at a time.
    std::unique_ptr<Window> window;

    explicit Sight(int height) {
        // Off for every case; only the music bar test turns frames back on, and only around its
        // animated presentation.
        AnimatedValue::setFramesEnabled(false);
        // The width stays 393 in every case; only the height varies.
        ScreenMetrics::setSize({393, static_cast<double>(height)});
        StoreReview::resetForTesting();
        InterstitialAdService::setSharedForTesting(&interstitials);
    }
    ~Sight() {
        // Audio is stopped and the root detached while the window still exists, and only then is
        // the window destroyed.
        MiniPlayerManager::shared().stopMiniPlayer();
        MultiAudioService::shared().stopAllNoises();
        if (window) window->setRootViewController(nullptr);
        window.reset();
        // Uninstalled in the body, before the member `interstitials` is destroyed after it, so the
        // shared pointer never outlives its object.
        InterstitialAdService::setSharedForTesting(nullptr);
    }
    void startStores() {
        // ASSERT_TRUE in a void helper returns only from this helper; the calling case keeps
        // running after a failure here.
        ASSERT_TRUE(backend.start());
        backend.setRequireToken(false);
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        ASSERT_TRUE(test::startStoresWithRemoteConfig(env, test::bundledRemoteConfig()));
        UserDefaultService::shared().setIsShowGuide(false);
    }
    void show(std::shared_ptr<ViewController> root) { window = test::showInWindow(std::move(root), env); }
    // Shows a plain screen and presents `screen` over it, full screen.
    void present(const std::shared_ptr<ViewController>& screen) {
        // The plain base screen is shown first, then `screen` is presented over it without
        // animation, and three seconds of test time pass before the caller measures.
        auto base = std::make_shared<ViewController>();
        show(base);
        screen->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
        base->present(screen, false);
        env.advance(3);
    }
    // The summary options of a book, presented over a plain screen.
    std::shared_ptr<OptionsModal> openOptions() {
        auto opener = std::make_shared<ViewController>();
        show(opener);
        auto modal = std::make_shared<OptionsModal>();
        modal->cover = "book_sample_3";
        modal->bookSearch = BookSearchModel{"Dune", "", "Herbert", {}};
        // Presented with animation; one second of test time passes before the modal is returned.
        opener->present(modal, true);
        env.advance(1);
        return modal;
    }
    // The rectangle of `w` in window coordinates: its origin mapped through its parents, with its
    // own size. A 50×20 widget at (10, 20) inside a panel at (0, 300) gives (10, 320, 50, 20).
    QRect inWindow(const QWidget* w) const { return {w->mapTo(window.get(), QPoint(0, 0)), w->size()}; }
    bool shows(QWidget* control) const {
        // Shows means visible, wholly inside the window, and on top at its centre: the widget hit
        // there is the control or one of its descendants. A control covered only at an edge still
        // passes.
        if (!control->isVisible() || !window->rect().contains(inWindow(control))) return false;
        QWidget* hit = test::widgetAt(window.get(), inWindow(control).center());
        return hit == control || control->isAncestorOf(hit);
    }
    void wheel(QPoint at, int notches) {
        for (int i = 0; i < std::abs(notches); ++i) {
            // Each notch sends one 120-unit angle delta, a standard wheel step; negative notches
            // turn the wheel down. 0.05 s of test time passes after each notch.
            test::wheelAt(window.get(), at, QPoint(0, notches < 0 ? -120 : 120));
            env.advance(0.05);
        }
    }
    // Turns the wheel down over the window's middle until `control` shows whole, and clicks it.
    void click(QWidget* control, double settle = 1) {
        // At most 40 notches down; if the control still does not show whole, the assert below
        // stops the helper and no click is made.
        for (int notch = 0; notch < 40 && !shows(control); ++notch) wheel(window->rect().center(), -1);
        ASSERT_TRUE(shows(control)) << control->metaObject()->className() << " never shows whole";
        test::clickAt(window.get(), inWindow(control).center());
        // Callers that open a popup pass OptionPopup::openSeconds + 0.05 so the popup's opening
        // time has passed before they look at it.
        env.advance(settle);
    }
    // The reader opened from a plain screen on `book`, in reading mode.
    DetailViewController* openReader(const BookModel& book) {
        // The remote config is marked received, the guide turned off and the book put in the
        // library, and queued work is run with a zero advance before the reader is opened.
        RemoteConfigManagerImpl::shared().didGetConfigPublisher.accept(true);
        UserDefaultService::shared().setIsShowGuide(false);
        ModelManagerImpl::shared().addBookToLibrary(book);
        env.advance(0);
        auto opener = std::make_shared<BaseViewController>();
        show(std::make_shared<NavigationController>(opener));
        DetailViewController::openReader(*opener, book);
        env.advance(1);
        // The reader is expected inside a navigation controller presented over the opener; any
        // other presentation gives null.
        auto* nav = dynamic_cast<NavigationController*>(opener->presentedViewController());
        return nav ? dynamic_cast<DetailViewController*>(nav->topViewController()) : nullptr;
    }
    // Whether `bar` lies over its own view where the window shows it, not under another screen.
    bool onItsView(ScrollIndicator* bar) const {
        QWidget* under = test::widgetAt(window.get(), inWindow(bar).center());
        // True when the widget hit at the bar's centre is the bar's parent or lies inside it, so a
        // bar under another screen returns false.
        return under == bar->parentWidget() || bar->parentWidget()->isAncestorOf(under);
    }
    // The contrast of the thumb's middle against the track it lies on, as the window shows them; 0 where
    // the bar is not seen (covered, or drawing nothing the window would not show without it).
    double thumbContrast(ScrollIndicator* bar) {
        if (!onItsView(bar)) return 0;
        // The track middle is taken in the larger gap beside the thumb. On a 200-pixel bar with a
        // 50-pixel thumb at 0, `below` is 150 and the track middle is 200 - 75 = 125; with the
        // thumb at 120, `below` is 30 and the track middle is 60.
        const int thumbMiddle = bar->thumbTop() + bar->thumbHeight() / 2;
        const int below = bar->height() - bar->thumbTop() - bar->thumbHeight();
        const int trackMiddle = bar->thumbTop() > below ? bar->thumbTop() / 2 : bar->height() - below / 2;
        // Two grabs, one with the bar and one without, tell what the bar adds; the bar is shown
        // again right after.
        const QImage with = window->grab().toImage();
        bar->hide();
        const QImage without = window->grab().toImage();
        bar->show();
        const auto pixel = [&](const QImage& shot, int y) {
            const QPoint at = bar->mapTo(window.get(), QPoint(bar->width() / 2, y));
            // Points are logical, so they are scaled by the shot's pixel ratio: at ratio 2, point
            // (5, 60) reads pixel (10, 120).
            return QColor(shot.pixel((QPointF(at) * shot.devicePixelRatio()).toPoint()));
        };
        // A thumb middle that looks the same with the bar hidden draws nothing visible there, and
        // scores 0, which fails every ≥ 3.0 check.
        if (pixel(with, thumbMiddle) == pixel(without, thumbMiddle)) return 0;
        return contrastRatio(pixel(with, thumbMiddle), pixel(with, trackMiddle));
    }
    void shoot(const QString& name) { test::saveGalleryShot(window.get(), name, colorCream()); }
};

// The bar of a scrolling view, and whether its content runs past what it shows.
ScrollIndicator* barOf(QWidget* scroller) {
    // Three kinds of scroller: a scroll area's direct child ScrollIndicator (null if it has none),
    // a CollectionView's own indicator, or else the bar of the widget's ScrollingRoot.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(scroller))
        return area->findChild<ScrollIndicator*>(QString(), Qt::FindDirectChildrenOnly);
    if (auto* list = qobject_cast<CollectionView*>(scroller)) return list->scrollIndicator();
    return ScrollingRoot::of(scroller)->scrollBar();
}
bool runsPast(QWidget* scroller) {
    // Each kind runs past in its own terms. For a list 629 high, content 600 with insets of 20 and
    // 20 gives 640 > 629, so it runs past.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(scroller)) return area->verticalScrollBar()->maximum() > 0;
    if (auto* list = qobject_cast<CollectionView*>(scroller))
        return list->contentSize().height() + list->contentInset().top() + list->contentInset().bottom() > list->height();
    return ScrollingRoot::of(scroller)->maxOffset() > 0;
}

BookModel bookWithChapters(const std::string& id, int chapters, int sentences) {
    // Every chapter gets the same text of `sentences` copies of one sentence, and each chapter is
    // marked done.
    std::string text;
    for (int i = 0; i < sentences; ++i) text += "A sentence of the chapter's summary that runs on for a while. ";
    return test::BookBuilder(id).title("Book " + id).author("A. Writer").thumb("book_sample_3").lastRead(1)
        .chapters(chapters, [&](int i) {
            return test::ChapterBuilder(id + "-c" + std::to_string(i)).title("Chapter " + std::to_string(i)).content(text).done(true);
        });
}

struct ScrollingScreen {
    const char* name;
    // Shows the screen and returns the view that scrolls its content.
    std::function<QWidget*(Sight&)> show;
};

// `Screen` made and shown at the root of a navigation, the stores started.
template <class Screen>
std::shared_ptr<Screen> shownInNavigation(Sight& s) {
    // Stores start before the screen is made, so the screen is built with the stores already
    // running.
    s.startStores();
    auto screen = std::make_shared<Screen>();
    s.show(std::make_shared<NavigationController>(screen));
    return screen;
}

// Onboarding after `continues` clicks on Continue, scrolled back to its page's top.
QWidget* onboardingAfter(Sight& s, int continues) {
    auto onboarding = shownInNavigation<OnboardingV1ViewController>(s);
    // Each Continue click first scrolls the button into view; 40 notches up then bring the page
    // back to its top.
    for (int i = 0; i < continues; ++i) s.click(onboarding->continueButton());
    s.wheel(s.window->rect().center(), 40);
    return onboarding->view();
}

const std::vector<ScrollingScreen>& scrollingScreens() {
    // Built once for the test run; only the lambdas run per case.
    static const std::vector<ScrollingScreen> screens{
        {"home", [](Sight& s) -> QWidget* { return shownInNavigation<HomeViewController>(s)->scrollView(); }},
        {"search",
         [](Sight& s) -> QWidget* {
             s.startStores();
             auto search = std::make_shared<SearchMainViewController>();
             s.present(search);
             return search->scrollView();
         }},
        {"settings", [](Sight& s) -> QWidget* { return shownInNavigation<SettingViewController>(s)->scrollView(); }},
        {"overview",
         [](Sight& s) -> QWidget* {
             s.startStores();
             const BookModel book = bookWithChapters("b", 8, 1);
             ModelManagerImpl::shared().addBookToLibrary(book);
             auto overview = std::make_shared<CoverViewController>();
             overview->bookModel = book;
             s.present(overview);
             return overview->scrollView();
         }},
        {"my-books",
         [](Sight& s) -> QWidget* {
             s.startStores();
             // Twelve two-chapter books are added and queued work is run before the library screen
             // is made.
             for (int i = 0; i < 12; ++i)
                 ModelManagerImpl::shared().addBookToLibrary(bookWithChapters("b" + std::to_string(i), 2, 1));
             s.env.advance(0);
             auto library = std::make_shared<LibraryViewController>();
             s.present(std::make_shared<NavigationController>(library));
             return library->libraryView()->libraryCollectionView();
         }},
        {"noise-grid",
         [](Sight& s) -> QWidget* {
             // This case calls test::freshStores instead of startStores, so the local backend is
             // never started for it.
             test::freshStores(s.env);
             auto sounds = std::make_shared<SelectedSoundViewController>();
             s.present(sounds);
             return sounds->soundView()->noiseCollectionView();
         }},
        {"onboarding-page1", [](Sight& s) { return onboardingAfter(s, 0); }},
        {"onboarding-page2", [](Sight& s) { return onboardingAfter(s, 1); }},
    };
    return screens;
}

}  // namespace

// ASSERT failures inside the loops end the whole test, not just the current screen and height.
TEST(ScrollBars, EachScrollingScreenShowsAReadableBarWhereItsContentRunsPastTheWindowAndNoneWhereNot) {
    for (const ScrollingScreen& screen : scrollingScreens()) {
        for (int height : {852, 629, 477, 358}) {
            SCOPED_TRACE(std::string(screen.name) + " at " + std::to_string(height));
            Sight s(height);
            QWidget* scroller = screen.show(s);
            ASSERT_NE(scroller, nullptr);
            s.shoot(QString("ScrollBars-%1-%2").arg(screen.name).arg(height));
            // At the shortest height every screen in the table must scroll, so there the equality
            // below can only hold with a visible bar.
            if (height == 358) {
                ASSERT_TRUE(runsPast(scroller)) << "a 358-pixel window shows the whole screen";
            }
            ScrollIndicator* bar = barOf(scroller);
            // A missing bar counts as not shown.
            const bool shown = bar && bar->isVisible();
            EXPECT_EQ(shown, runsPast(scroller));
            if (!shown) continue;
            EXPECT_TRUE(s.window->rect().contains(s.inWindow(bar))) << "the bar runs out of the window";
            EXPECT_GE(s.thumbContrast(bar), 3.0);
        }
    }
}

TEST(ScrollBars, TheReadersBarsStandOutInEveryReadingMode) {
    // Each mode gets its own Sight, and the reading mode is set before the reader opens.
    for (const char* mode : {"dark", "light", "old"}) {
        SCOPED_TRACE(mode);
        Sight s(477);
        ModelManagerImpl::shared().setReadingMode(mode);
        // Sixty sentences per chapter give the reader long text to scroll.
        ASSERT_NE(s.openReader(bookWithChapters("r", 3, 60)), nullptr);
        s.shoot(QString("ScrollBars-reader-%1").arg(mode));
        int seen = 0;
        for (ScrollIndicator* bar : s.window->findChildren<ScrollIndicator*>()) {
            // Hidden bars and bars covered by another screen are skipped; only bars on their own
            // view are counted and measured.
            if (!bar->isVisible() || !s.onItsView(bar)) continue;  // not the reader's
            ++seen;
            EXPECT_GE(s.thumbContrast(bar), 3.0) << "over " << bar->parentWidget()->metaObject()->className();
        }
        EXPECT_GE(seen, 2) << "the reader's page and its text show no bar";
    }
}

// Music slides in over a screen; its bar, measured before any scroll, tells of the page the screen
// shows at rest: none where nothing scrolls, else a thumb at the page's top whose size and place keep
// their meaning after a notch down and back.
TEST(ScrollBars, MusicsBarBeforeAnyScrollTellsOfThePageItShows) {
    // 429 is a height this test alone uses; 852 is expected to show all of Music without
    // scrolling.
    for (int height : {852, 629, 429}) {
        SCOPED_TRACE(height);
        Sight s(height);
        test::freshStores(s.env);
        auto base = std::make_shared<ViewController>();
        s.show(base);
        auto music = SetupSoundViewController::make();
        // Frames are on only for the animated presentation and its two seconds of settling, then
        // off again before anything is measured.
        AnimatedValue::setFramesEnabled(true);
        base->present(music, true);
        s.env.advance(2);
        AnimatedValue::setFramesEnabled(false);
        ScrollingRoot* page = ScrollingRoot::of(music->view());
        ScrollIndicator* bar = page->scrollBar();
        s.shoot(QString("Music-bar-%1").arg(height));
        if (height == 852) {
            EXPECT_EQ(page->maxOffset(), 0) << "a page scrolls in a window taller than Music";
            EXPECT_FALSE(bar->isVisible()) << "a bar where nothing scrolls";
            continue;
        }
        ASSERT_GT(page->maxOffset(), 0);
        ASSERT_TRUE(bar->isVisible());
        EXPECT_EQ(page->offset(), 0);
        EXPECT_EQ(bar->thumbTop(), 0) << "the thumb does not start at the top of the page";
        // Worked example of the check below: a 400-pixel track, 300 pixels shown and a maxOffset
        // of 100 give a thumb of 400 × 300 / 400 = 300.
        const int thumb = bar->thumbHeight(), track = bar->height();
        // The share of the page the window shows.
        const double shown = page->visibleBottom() - page->visibleTop();
        EXPECT_NEAR(thumb, track * shown / (shown + page->maxOffset()), 1);
        const QPoint middle = s.window->rect().center();
        // One notch down and one back up; the thumb must keep its size and return to the top.
        s.wheel(middle, -1);
        ASSERT_GT(page->offset(), 0);
        EXPECT_EQ(bar->thumbHeight(), thumb) << "the page changed size at the first notch";
        // The thumb moves in proportion to the offset: with a track of 400, a thumb of 300 and an
        // offset of 25 of 100, it sits at 100 × 25 / 100 = 25.
        EXPECT_NEAR(bar->thumbTop(), (track - thumb) * page->offset() / page->maxOffset(), 1);
        s.wheel(middle, 1);
        EXPECT_EQ(bar->thumbTop(), 0);
        EXPECT_EQ(bar->thumbHeight(), thumb);
    }
}

TEST(ShortWindowSight, EachOnboardingPictureCanBeScrolledWholeIntoViewAboveItsText) {
    // The part of a picture the text panel leaves uncovered on the phone's whole screen.
    const auto uncovered = [](Sight& s, OnboardingV1ViewController& onboarding, int page) {
        // Pages are numbered from 1, items from 0.
        auto* cell = dynamic_cast<OnboardingV1MainCell*>(onboarding.obCollectionView()->cellForItem(page - 1));
        EXPECT_NE(cell, nullptr);
        // A missing cell yields an empty rectangle and a panel top of 0, after the EXPECT above
        // has recorded the failure.
        if (!cell) return std::pair<QRect, int>{};
        return std::pair{s.inWindow(cell->thumbImageView()), s.inWindow(onboarding.frameBottomView()).top()};
    };
    // Holds the share of the last page measured at 852, page 3, and is compared against for both
    // pages at the shorter heights. A picture at top 100 and 300 high under a panel at 340 gives
    // 0.8.
    double share = 0;
    for (int height : {852, 629, 477, 358}) {
        Sight s(height);
        auto onboarding = shownInNavigation<OnboardingV1ViewController>(s);
        for (int page : {1, 3}) {
            SCOPED_TRACE("page " + std::to_string(page) + " at " + std::to_string(height));
            // The same Sight is kept across both pages of a height, so page 3 is reached by two
            // more Continue clicks from page 1.
            if (page == 3) {
                s.click(onboarding->continueButton());
                s.click(onboarding->continueButton());
            }
            // To the page's top, where the picture starts.
            s.wheel(s.window->rect().center(), 40);
            const auto [picture, panelTop] = uncovered(s, *onboarding, page);
            if (height == 852) {
                share = double(panelTop - picture.top()) / picture.height();
                continue;
            }
            EXPECT_GE(picture.top(), 0);
            EXPECT_LE(panelTop, s.window->height()) << "the picture's foot lies below the window";
            // With a share of 0.8 and a 300-pixel picture, at least 239 pixels must lie between
            // the picture's top and the panel.
            EXPECT_GE(panelTop - picture.top(), share * picture.height() - 1) << "the text covers the picture";
            if (page == 1) s.shoot(QString("Onboarding-picture-%1").arg(height));
        }
    }
}

TEST(ShortWindowSight, TheReaderFitsA629PixelWindow) {
    Sight s(629);
    // Three chapters of two sentences each make a short book, which must fit the page without
    // scrolling.
    DetailViewController* reader = s.openReader(bookWithChapters("r", 3, 2));
    ASSERT_NE(reader, nullptr);
    ScrollingRoot* page = ScrollingRoot::of(reader->view());
    EXPECT_EQ(page->maxOffset(), 0) << "the reader's page is taller than the window";
    EXPECT_FALSE(page->scrollBar()->isVisible());
}

TEST(ShortWindowSight, MusicsStartLiesClearOfTheNoiseCardAtThePagesEnd) {
    for (int height : {629, 477, 358}) {
        SCOPED_TRACE(height);
        Sight s(height);
        test::freshStores(s.env);
        auto music = SetupSoundViewController::make();
        s.present(music);
        // Forty notches down reach the page's end.
        s.wheel(s.window->rect().center(), -40);
        const QRect card = s.inWindow(music->selectNoiseView()), start = s.inWindow(music->startStopBtn());
        // QRect::bottom is the last row inside the card, so card.bottom() + 1 is the first row
        // below it.
        EXPECT_GE(start.top(), card.bottom() + 1) << "Start covers the card's foot";
        EXPECT_LE(card.bottom(), s.window->height());
        s.shoot(QString("Music-end-%1").arg(height));
    }
}

TEST(ShortWindowSight, TheSummarizingRingShowsWholeAtFirstSight) {
    for (int height : {629, 477, 358}) {
        SCOPED_TRACE(height);
        Sight s(height);
        RemoteConfigManagerImpl::shared().didGetConfigPublisher.accept(true);
        // Presented without animation; half a second of test time passes before the ring is
        // measured.
        auto screen = GuideSummarizingViewController::make(std::nullopt);
        auto base = std::make_shared<ViewController>();
        s.show(base);
        base->present(screen, false);
        s.env.advance(0.5);
        const QRect ring = s.inWindow(screen->processProgress());
        EXPECT_TRUE(s.window->rect().contains(ring)) << "the ring at " << ring.top() << ".." << ring.bottom();
        // The ring's top must lie at or below the header's last row.
        EXPECT_GE(ring.top(), s.inWindow(screen->screenHeader()).bottom());
        s.shoot(QString("Summarizing-%1").arg(height));
    }
}

TEST(ShortWindowSight, TheTonePickerShowsEveryChoiceOrABarThatTellsOfTheRest) {
    for (int height : {629, 358}) {
        SCOPED_TRACE(height);
        Sight s(height);
        s.startStores();
        auto modal = s.openOptions();
        // The settle time covers the popup's opening time.
        s.click(modal->toneSelectButton(), OptionPopup::openSeconds + 0.05);
        auto* picker = dynamic_cast<OptionPopup*>(modal->presentedViewController());
        ASSERT_NE(picker, nullptr);
        auto* list = picker->view()->findChild<CollectionView*>();
        ASSERT_NE(list, nullptr);
        const int last = list->numberOfItems() - 1;
        // At least five choices, so a short card may have to scroll.
        ASSERT_GE(last, 4);
        const QRect card = s.inWindow(picker->frameView());
        QWidget* lastCell = list->cellForItem(last);
        // A last cell that is not laid out counts as not shown, and then a bar is required.
        const bool allShow = lastCell && card.contains(s.inWindow(lastCell));
        s.shoot(QString("Tone-picker-%1").arg(height));
        if (allShow) continue;
        ScrollIndicator* bar = list->scrollIndicator();
        ASSERT_TRUE(bar->isVisible()) << "nothing tells of the choices below the card's foot";
        EXPECT_TRUE(card.contains(s.inWindow(bar)));
        EXPECT_GE(s.thumbContrast(bar), 3.0);
    }
}

// Each choice list opens with the chosen item in view, the last one of the list included.
TEST(SmallSights, EachChoiceListOpensWithItsChosenItemInView) {
    // A choice list: the modal's button that opens it, the field of OptionsSumModel it sets, and
    // the ids of its remote list.
    struct Picker {
        const char* name;
        SelectButton* (OptionsModal::*button)();
        std::string OptionsSumModel::*field;
        std::function<std::vector<std::string>()> ids;
    };
    const auto idsOf = [](const auto& list) {
        std::vector<std::string> ids;
        for (const auto& item : list) ids.push_back(item.id);
        return ids;
    };
    // The remote lists of the world each case makes.
    const auto remote = []() -> RemoteConfigManagerImpl& { return RemoteConfigManagerImpl::shared(); };
    const Picker pickers[] = {
        {"language", &OptionsModal::languageSelectButton, &OptionsSumModel::language,
         [&] { return idsOf(remote().countryPublisher.value()); }},
        {"tone", &OptionsModal::toneSelectButton, &OptionsSumModel::tone, [&] { return idsOf(remote().toneConfigPublisher.value()); }},
        {"length", &OptionsModal::lengthSelectButton, &OptionsSumModel::sumLength,
         [&] { return idsOf(remote().lengthConfigPublisher.value()); }},
    };
    for (const Picker& picker : pickers) {
        for (int height : {852, 477}) {
            SCOPED_TRACE(std::string(picker.name) + " at " + std::to_string(height));
            Sight s(height);
            s.startStores();
            const std::vector<std::string> ids = picker.ids();
            ASSERT_GE(ids.size(), 3u);
            // The last id is stored as the choice before the modal opens, so the chosen row is the
            // list's last.
            OptionsSumModel choice = UserDefaultService::shared().optionsSum();
            choice.*picker.field = ids.back();
            UserDefaultService::shared().setOptionsSum(choice);
            auto modal = s.openOptions();
            // Calls the picker's button getter on the modal through the member-function pointer.
            s.click((*modal.*picker.button)(), OptionPopup::openSeconds + 0.05);
            auto* popup = dynamic_cast<OptionPopup*>(modal->presentedViewController());
            ASSERT_NE(popup, nullptr);
            auto* list = popup->view()->findChild<CollectionView*>();
            ASSERT_EQ(list->numberOfItems(), static_cast<int>(ids.size()));
            s.shoot(QString("Choice-%1-%2").arg(picker.name).arg(height));
            auto* chosen = dynamic_cast<OptionnalCell*>(list->cellForItem(list->numberOfItems() - 1));
            ASSERT_NE(chosen, nullptr) << "the chosen row is not laid out";
            // isVisibleTo(chosen) checks the tick against its own cell, apart from whether any
            // ancestor is shown.
            ASSERT_TRUE(chosen->iconSelectImageView()->isVisibleTo(chosen));
            EXPECT_TRUE(s.inWindow(popup->frameView()).contains(s.inWindow(chosen->iconSelectImageView())))
                << "the tick lies out of the card's view";
        }
    }
}

// The cover picker's bar lies beside its grid, clear of the third column.
TEST(SmallSights, TheCoverPickersBarLiesClearOfItsColumns) {
    Sight s(629);
    test::freshStores(s.env);
    auto picker = std::make_shared<CoverBookViewController>();
    s.present(picker);
    // The first CollectionView found under the picker's view is taken as its grid.
    CollectionView* grid = picker->view()->findChild<CollectionView*>();
    ASSERT_NE(grid, nullptr);
    ScrollIndicator* bar = grid->scrollIndicator();
    ASSERT_TRUE(bar->isVisible());
    s.shoot("CoverPicker-bar");
    const QRect where = s.inWindow(bar);
    int cells = 0;
    // No visible cover may touch the bar's rectangle, and at least six covers must be visible.
    for (CollectionViewCell* cell : grid->visibleCells()) {
        ++cells;
        EXPECT_FALSE(s.inWindow(cell).intersects(where)) << "the bar lies over a cover at " << s.inWindow(cell).x();
    }
    EXPECT_GE(cells, 6);
}

// The file dialog of Save to File keeps the desktop's look: no style sheet of the share sheet reaches it.
TEST(SmallSights, TheShareSheetsFileDialogKeepsTheDesktopsLook) {
    Sight s(852);
    test::freshStores(s.env);
    auto opener = std::make_shared<ViewController>();
    s.show(opener);
    // With no provider set, Save to File must open a real QFileDialog, which the code below looks
    // for.
    ShareSheet::setSaveLocationProviderForTesting(nullptr);
    auto sheet = ShareSheet::withText("Shared text");
    opener->present(sheet, true);
    s.env.advance(1);
    // The second button of the sheet, asserted next to read Save to File.
    QPushButton* save = sheet->buttons().at(1);
    ASSERT_TRUE(save->text().startsWith("Save to File"));
    // What dresses the dialog, read as soon as it is up (even from inside a dialog that holds the event
    // loop), which then closes it.
    struct Dress {
        bool opened = false, insideTheSheet = false, styled = false;
    } dress;
    int looks = 0;
    // Polls the top-level widgets with zero-delay timers, up to 100 tries. The first poll is
    // queued before the click, so it can also run inside the event loop of a modal dialog. The
    // first visible file dialog is checked and rejected.
    std::function<void()> look = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog || !dialog->isVisible()) continue;
            dress.opened = true;
            // Walks the dialog and each ancestor, noting whether the sheet's view is among them
            // and whether any of them carries its own style sheet.
            for (QWidget* up = dialog; up; up = up->parentWidget()) {
                dress.insideTheSheet = dress.insideTheSheet || up == sheet->view();
                dress.styled = dress.styled || !up->styleSheet().isEmpty();
            }
            // With no application style sheet, a QStyleSheetStyle on the dialog still means some
            // style sheet reached it.
            dress.styled = dress.styled || (qApp->styleSheet().isEmpty() && dialog->style()->inherits("QStyleSheetStyle"));
            dialog->reject();
            return;
        }
        // Reschedules itself until the dialog appears or the tries run out.
        if (++looks < 100) QTimer::singleShot(0, look);
    };
    QTimer::singleShot(0, look);
    test::clickAt(s.window.get(), s.inWindow(save).center());
    while (!dress.opened && looks < 100) QApplication::processEvents();
    s.env.advance(1);
    ASSERT_TRUE(dress.opened) << "Save to File opens no dialog";
    EXPECT_FALSE(dress.insideTheSheet) << "the dialog lies inside the share sheet";
    EXPECT_FALSE(dress.styled) << "a style sheet dresses the dialog";
    // Rejecting the dialog must leave the sheet presented over the opener.
    EXPECT_EQ(opener->presentedViewController(), sheet.get()) << "a cancelled dialog closes the sheet";
}
