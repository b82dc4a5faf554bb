/*
 * Drives the reading screen end to end through one fixture. Each test adds a sample book of four
 * chapters, the last one unsummarised, to the shared model manager and presents a
 * DetailViewController modally over a root navigation controller. The test then acts through
 * widgets, synthetic mouse, key and wheel events, or direct method calls. It advances the test
 * environment's clock so that animations, throttles and delayed work can run. Assertions read
 * state back from the screen, from the library publisher and from UserDefaultService, all of them
 * shared singletons. Several tests also save gallery screenshots in each colour mode.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>
#include <QLabel>
#include <QMouseEvent>
#include <functional>
#include <set>

#include "Components/Header/ScreenHeader.h"
#include "Components/Header/ScreenHeaderDetail.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LineProgressView.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Desktop/Pasteboard.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/ListView.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Network/ChatTransport.h"
#include "Platform/BrightnessProvider.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/DesktopInput.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/RenderedMark.h"
#include "Views/Detail/AdjustBottomView.h"
#include "Views/Detail/AdjustTextDelegate.h"
#include "Views/Detail/BrightnessSliderView.h"
#include "Views/Detail/ChapterDetailCell.h"
#include "Views/Detail/ChapterModal.h"
#include "Views/Detail/ChapterModalCell.h"
#include "Views/Detail/FontSizeView.h"
#include "Views/Detail/FontTextButton.h"
#include "Views/Detail/ReaderSlider.h"
#include "Views/Detail/ReadingModeView.h"
#include "Views/Detail/SaveAndSharePopup.h"
#include "Views/Detail/SizeTextModal.h"
#include <QFontMetrics>
#include <QImage>
#include "Views/Audio/ListenDetailView.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Detail/KeyIdeaView.h"
#include "Views/Detail/NotificationSumPopup.h"
#include "Views/Detail/PageControlView.h"
#include "Views/Detail/ReadDetailView.h"
#include "Views/Detail/ReadingMode.h"
#include "Views/Detail/ToggleModeView.h"
#include "Views/Summarize/SummarizingViewController.h"

using namespace vireloom;

namespace {

// Builds a chapter with the given id and title. Only a done chapter gets content, and that text is
// long enough to wrap; an unfinished chapter gets empty content. So done decides both the
// summarised flag and whether the page has any text.
ChapterModel chapter(const std::string& id, const std::string& title, bool done, std::vector<std::string> ideas = {}) {
    return test::ChapterBuilder(id)
        .title(title)
        .content(done ? "The summary of " + title + ". It runs over a few lines so that the page shows how text wraps." : "")
        .ideas(std::move(ideas))
        .done(done);
}

// The one book every test uses: an intro page, then index 1 with two key ideas, index 2 with one,
// and index 3 unsummarised. Paging forward from index 2 therefore always reaches the summarise
// prompt, and lastRead(2) agrees with open()'s default index.
BookModel book() {
    return test::BookBuilder("b")
        .title("Small Habits")
        .author("A. Writer")
        .language("en")
        .lastRead(2)
        .chapters({chapter("b-intro", "About", true), chapter("c1", "Beginnings", true, {"Start small.", "Keep going."}),
                   chapter("c2", "Habits", true, {"Make it obvious."}), chapter("c3", "Later", false)});
}

// Each test gets a fresh window whose root is a navigation controller over a plain opener, and the
// screen under test is presented from that opener. Members are constructed in declaration order,
// so the ScreenWidth guard exists before the environment and window are built and is destroyed
// after them.
struct DetailFixture : ::testing::Test {
    // 393 is the base width. The full-screen test widens to 430 and expects the bottom bar to
    // scale by 430/393.
    test::ScreenWidth width{393};
    test::TestEnvironment env;
    Window window;
    std::shared_ptr<BaseViewController> opener = std::make_shared<BaseViewController>();
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(opener);

    void SetUp() override {
        // Marks the remote config as received before the book is added and the window is shown.
        RemoteConfigManagerImpl::shared().didGetConfigPublisher.accept(true);
        ModelManagerImpl::shared().addBookToLibrary(book());
        // A zero-length advance runs the work queued by adding the book before the window goes up.
        env.advance(0);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        env.advance(1);
    }

    // Presents a new DetailViewController over full screen, wrapped in its own navigation
    // controller, on top of the opener. The guide flag is written before the screen is created.
    // The defaults open read mode on index 2, the last summarised chapter. Once the local shared
    // pointer goes, the returned raw pointer lives only as long as the presented navigation
    // controller keeps the screen.
    DetailViewController* open(bool guide = false, bool isCover = false, bool readMode = true, std::int64_t index = 2) {
        UserDefaultService::shared().setIsShowGuide(guide);
        auto detail = std::make_shared<DetailViewController>();
        detail->isCover = isCover;
        detail->bookModel = book();
        detail->currentIndex = index;
        detail->isReadMode = readMode;
        auto detailNav = std::make_shared<NavigationController>(detail);
        detailNav->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
        opener->present(detailNav, true);
        // One second lets the present animation finish before callers inspect the screen.
        env.advance(1);
        return detail.get();
    }
    // Returns the first book in the library publisher's current value. That is the sample book,
    // since SetUp adds only that one.
    BookModel stored() const { return ModelManagerImpl::shared().libraryPublisher.value().front(); }
};

// The events of a double click as the window delivers them: press, release, double-click press, release.
void doubleClick(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
    // This press is the second click of the pair. The guide test checks that it neither repeats a
    // guide step nor toggles the mode back.
    QTest::mouseDClick(widget, Qt::LeftButton);
    QTest::mouseRelease(widget, Qt::LeftButton);
}

}  // namespace

// Opens at index 2 of 4, so progress reads (2+1)/4 = 75% and the counter reads Page 3 of 4. The
// back arrow is opaque, while the next arrow is dimmed to 0.4 because chapter 3 is unsummarised.
// Opening also writes 75 percent and chapter 2 into the stored book.
TEST_F(DetailFixture, PagesReportProgressAndStopBeforeAnUnsummarisedChapter) {
    DetailViewController* detail = open();
    ReadDetailView* reader = detail->readDetailView();
    PageControlView* control = reader->pageControlView();
    EXPECT_TRUE(reader->isVisible());
    EXPECT_FALSE(detail->listenDetailView()->isVisible());
    EXPECT_EQ(detail->progressPercentLabel()->text(), "75% completed");
    EXPECT_EQ(reader->progressLabel()->text(), "75% completed");
    EXPECT_EQ(control->countLabel()->text(), "Page 3 of 4");
    EXPECT_EQ(viewAlpha(control->backButton()), 1.0);
    EXPECT_EQ(viewAlpha(control->nextButton()), 0.4);
    EXPECT_FLOAT_EQ(stored().lastReadPercent, 75.0f);
    EXPECT_EQ(stored().lastReadChapter, 2);

    // Next before an unsummarised chapter offers to summarise and stays.
    control->nextButton()->click();
    // A short advance is enough for the popup to show. The index stays 2 because next refuses to
    // enter an unsummarised chapter.
    env.advance(0.01);
    EXPECT_TRUE(detail->notiSumPopup()->isVisible());
    EXPECT_EQ(detail->currentIndex, 2);
    test::saveGalleryShot(&window, "Detail-unsummarised", colorCream());
    detail->notiSumPopup()->cancelButton()->click();
    env.advance(0.01);
    EXPECT_FALSE(detail->notiSumPopup()->isVisible());

    control->backButton()->click();
    // Half a second covers the page-turn animation. Stepping back to index 1 gives 2/4 = 50% and
    // writes chapter 1 to the store.
    env.advance(0.5);
    EXPECT_EQ(detail->currentIndex, 1);
    EXPECT_EQ(control->countLabel()->text(), "Page 2 of 4");
    EXPECT_EQ(detail->progressPercentLabel()->text(), "50% completed");
    EXPECT_EQ(stored().lastReadChapter, 1);

    // The page: heading, title, text and key ideas, whose menus reach the screen.
    ChapterDetailCell* page = reader->pageAt(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->chapterNoLabel()->text(), "Chapter 1");
    EXPECT_EQ(page->chapterTitleLabel()->text(), "Beginnings");
    ASSERT_EQ(page->keyIdeaViews().size(), 2u);
    EXPECT_EQ(page->keyIdeaViews()[1]->ideaLabel()->text(), "Keep going.");
    // Runs the first menu item of the second key idea directly, which puts that idea's text on the
    // pasteboard.
    page->keyIdeaViews()[1]->menuItems().at(0).action();
    EXPECT_EQ(Pasteboard::general().string(), "Keep going.");
    // The page's own text menu copies the whole chapter content, not a selection.
    page->textMenuItems().at(0).action();
    EXPECT_EQ(Pasteboard::general().string(), page->chapterContentLabel()->text()) << "the whole text";

    control->backButton()->click();
    env.advance(0.5);
    ChapterDetailCell* intro = reader->pageAt(0);
    ASSERT_NE(intro, nullptr);
    // Index 0 is the intro: it is labelled Intro, titled with the book's title, and has no key
    // ideas heading.
    EXPECT_EQ(intro->chapterNoLabel()->text(), "Intro");
    EXPECT_EQ(intro->chapterTitleLabel()->text(), "Small Habits");
    EXPECT_FALSE(intro->keyIdeaLabel()->isVisible());
    EXPECT_EQ(viewAlpha(control->backButton()), 0.4);
    // Clicking the dimmed back arrow must still not move below index 0.
    control->backButton()->click();
    env.advance(0.5);
    EXPECT_EQ(detail->currentIndex, 0) << "nothing before the first page";
}

// Turning one page must cause exactly one library write and one library publication, and together
// they carry both the new chapter and its percent.
TEST_F(DetailFixture, APageTurnIsOneStoreWriteAndOnePublicationOfChapterAndProgress) {
    DetailViewController* detail = open(false, false, true, 0);
    auto& settings = UserDefaultService::shared();
    // Flushing first keeps the writes made while opening out of the count.
    settings.flushLibraryWrites();
    int published = 0;
    DisposeBag counting;
    // skip(1) drops the current value delivered on subscribing, so only publications caused by the
    // page turn are counted.
    ModelManagerImpl::shared().libraryPublisher.asObservable().skip(1).subscribe([&](const LibrarySnapshot&) {
        ++published;
    }).disposed(counting);
    const auto writesBefore = settings.libraryWritesMade();

    // Uses synthetic mouse events rather than click(), so the button's mouse handling is
    // exercised.
    QTest::mouseClick(detail->readDetailView()->pageControlView()->nextButton(), Qt::LeftButton);
    env.advance(0.5);
    // Flushes again so the write from the page turn has landed before it is counted.
    settings.flushLibraryWrites();
    EXPECT_EQ(detail->currentIndex, 1);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(settings.libraryWritesMade() - writesBefore, 1u);
    const auto row = settings.library().at(0);
    EXPECT_EQ(row.lastReadChapter, 1);
    // Moving from index 0 to index 1 of four chapters gives (1+1)/4 = 50 percent.
    EXPECT_FLOAT_EQ(row.lastReadPercent, 50.0f);
    // The stored row and the published book must agree, so the single write carries the same state
    // that was published.
    EXPECT_EQ(stored(), row);
}

// Selecting the unsummarised chapter from the list only prompts, and accepting presents the
// summarising screen. After a summary is saved for c3 and summarizingDidFinish runs, the screen's
// book has chapter 3 done and the next arrow is no longer dimmed. Selecting chapter 3 then reaches
// 4/4 = 100%.
TEST_F(DetailFixture, ContinueSummarisingOpensTheSummarisingScreenAndItsEndReloadsTheBook) {
    DetailViewController* detail = open();
    detail->selectChapter(3);
    env.advance(0.01);
    EXPECT_TRUE(detail->notiSumPopup()->isVisible()) << "an unsummarised chapter from the list";
    EXPECT_EQ(detail->currentIndex, 2);
    detail->notiSumPopup()->acceptButton()->click();
    env.advance(0.01);
    EXPECT_FALSE(detail->notiSumPopup()->isVisible());
    EXPECT_NE(dynamic_cast<SummarizingViewController*>(detail->presentedViewController()), nullptr);
    // Dismisses the summarising screen without animation, so the finish callback below runs with
    // the detail screen on top.
    detail->dismiss(false);
    env.advance(1);

    // Writes the summary into the shared model first, so that summarizingDidFinish has new content
    // to pick up.
    ModelManagerImpl::shared().saveChapterSummary("b", "c3", "Now written.", {});
    detail->summarizingDidFinish();
    env.advance(1);
    EXPECT_TRUE(detail->bookModel->chapters[3].isDoneSummarise);
    EXPECT_EQ(viewAlpha(detail->readDetailView()->pageControlView()->nextButton()), 1.0);
    detail->selectChapter(3);
    env.advance(0.5);
    EXPECT_EQ(detail->currentIndex, 3);
    EXPECT_EQ(detail->progressPercentLabel()->text(), "100% completed");
}

// Each known mode name restyles the background, header, key idea boxes, toggle pill and marker
// with its own palette, and the accept button is off-white only in dark. Names that are not an
// exact mode, such as a different case or an empty name, leave the last applied look (old) in
// place.
TEST_F(DetailFixture, ColourModesRestyleTheScreenAndOtherNamesChangeNothing) {
    DetailViewController* detail = open();
    struct Case {
        const char* mode;
        QColor background, box, pill, marker;
    } cases[] = {{"light", colorCream(), colorBone(), colorInk(), colorOffWhite()},
                 {"dark", colorCharcoal(), colorGraphite(), colorOffWhite(), colorCharcoal()},
                 {"old", colorOldPaper(), colorSand(), colorInk(), colorLinen()}};
    for (const auto& c : cases) {
        // setReadingMode also stores the choice, which is why the saved bgColor reads old after
        // the loop.
        ModelManagerImpl::shared().setReadingMode(c.mode);
        env.advance(0.5);
        EXPECT_EQ(detail->backgroundColor(), c.background) << c.mode;
        EXPECT_EQ(detail->screenHeaderDetail()->backgroundColor(), c.background) << c.mode;
        ChapterDetailCell* page = detail->readDetailView()->pageAt(2);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->keyIdeaViews().at(0)->backgroundColor(), c.box) << c.mode;
        ToggleModeView* toggle = detail->adjustBottomView()->toggleModeView();
        EXPECT_EQ(toggle->frameView()->backgroundColor(), c.pill) << c.mode;
        EXPECT_EQ(toggle->selectView()->backgroundColor(), c.marker) << c.mode;
        EXPECT_EQ(detail->notiSumPopup()->acceptButton()->backgroundColor(),
                  QString(c.mode) == "dark" ? colorOffWhite() : colorInk())
            << c.mode;
        test::saveGalleryShot(&window, QString("Detail-reader-%1").arg(c.mode), c.background);
    }
    EXPECT_EQ(UserDefaultService::shared().readOption().bgColor, "old");
    for (const char* notAMode : {"Dark", ""}) {
        // Publishing straight into the publisher skips setReadingMode, so this checks only how the
        // screen handles names it does not know.
        ModelManagerImpl::shared().readingModePublisher.accept(notAMode);
        env.advance(0.5);
        EXPECT_EQ(detail->backgroundColor(), colorOldPaper()) << notAMode;
        EXPECT_EQ(detail->readDetailView()->pageAt(2)->keyIdeaViews().at(0)->backgroundColor(), colorSand());
    }
}

// A tap on the page text enters full screen. The header and bottom bar collapse to zero height,
// the reader's bottom area grows to 150 and the tap hint goes. Leaving full screen restores the
// header at 126 and the reader's bottom area at 80. The bottom bar comes back scaled for the 430
// width: 114 × 430 / 393 ≈ 124.7.
TEST_F(DetailFixture, FullScreenHidesHeaderAndBarAndScalesTheBarBack) {
    // Scoped to this test, so the wider screen is in effect from before the screen opens until the
    // test ends.
    test::ScreenWidth wide{430};
    DetailViewController* detail = open();
    EXPECT_EQ(detail->adjustBottomView()->height(), 114) << "the first layout is unscaled";
    detail->readDetailView()->pageAt(2)->chapterContentLabel()->setFocus();
    // The press and release are built by hand and sent straight to the content label, so the tap
    // reaches the label without routing through the window.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    release.setTimestamp(42);
    QCoreApplication::sendEvent(detail->readDetailView()->pageAt(2)->chapterContentLabel(), &press);
    QCoreApplication::sendEvent(detail->readDetailView()->pageAt(2)->chapterContentLabel(), &release);
    env.advance(0.5);
    EXPECT_TRUE(detail->isFullScreen()) << "a tap on the page";
    EXPECT_EQ(detail->topView()->height(), 0);
    EXPECT_EQ(detail->adjustBottomView()->height(), 0);
    EXPECT_EQ(detail->readDetailView()->bottomView()->height(), 150);
    EXPECT_EQ(detail->readDetailView()->tapLabel()->height(), 0);
    // At least 21, and the font's whole height, so "completed" keeps its descenders.
    QLabel* percent = detail->readDetailView()->progressLabel();
    // With a font height of 17 the label is 21 tall; with a font height of 24 it is 24.
    EXPECT_EQ(percent->height(), std::max(21, percent->fontMetrics().height()));
    test::saveGalleryShot(&window, "Detail-fullscreen", colorCream());
    // Toggling back from full screen is what applies the width scaling that the first layout left
    // out.
    detail->toggleFullscreen();
    env.advance(0.5);
    EXPECT_NEAR(detail->adjustBottomView()->height(), 114.0 * 430 / 393, 1.0);
    EXPECT_EQ(detail->topView()->height(), 126);
    EXPECT_EQ(detail->readDetailView()->bottomView()->height(), 80);
}

// Opened as a cover in listen mode: the listen view shows, the text settings button is hidden
// within the bar, and the toggle marker sits on listen. Three read taps 100 ms apart are
// throttled. The first reaches changeMode at once and only one more arrives after the 300 ms
// window, so there are two reports, both true. The screen ends in read mode with the text settings
// button back.
TEST_F(DetailFixture, ListenModeHidesTheTextSettingsAndTheToggleSwitchesBack) {
    DetailViewController* detail = open(false, true, false);
    AdjustBottomView* bar = detail->adjustBottomView();
    EXPECT_FALSE(detail->isReadMode);
    EXPECT_TRUE(detail->listenDetailView()->isVisible());
    EXPECT_FALSE(detail->readDetailView()->isVisible());
    EXPECT_FALSE(bar->modeTextBtn()->isVisibleTo(bar));
    EXPECT_FALSE(bar->toggleModeView()->markerOnRead());

    // Taps 100 ms apart: the first at once, the last when 300 ms have passed.
    std::vector<bool> reports;
    // Copies the bar's existing callback and wraps it, so reports are recorded and the screen
    // still switches.
    auto forward = bar->changeMode;
    bar->changeMode = [&](bool read) {
        reports.push_back(read);
        forward(read);
    };
    for (int i = 0; i < 3; ++i) {
        bar->toggleModeView()->readIconBtn()->click();
        env.advance(0.1);
    }
    // The extra half second lets the trailing throttled call fire.
    env.advance(0.5);
    EXPECT_EQ(reports, (std::vector<bool>{true, true}));
    EXPECT_TRUE(detail->isReadMode);
    EXPECT_TRUE(bar->modeTextBtn()->isVisibleTo(bar));
    EXPECT_TRUE(detail->readDetailView()->isVisible());
}

// Before each open, the rating config is set so that it can show. After 1.5 s it has been marked
// shown only when the screen was not opened as a cover. closeDetail and one second of time clear
// the screen before the next case.
TEST_F(DetailFixture, TheRatingPopupComesOnceAndOnlyOnAScreenOpenedBySummarising) {
    for (bool isCover : {true, false}) {
        RatingPopConfigModel config = UserDefaultService::shared().ratingConfig();
        config.canShow = true;
        UserDefaultService::shared().setRatingConfig(config);
        DetailViewController* detail = open(false, isCover);
        env.advance(1.5);
        EXPECT_EQ(UserDefaultService::shared().ratingConfig().didShow, !isCover) << isCover;
        detail->closeDetail();
        env.advance(1);
    }
}

// With the guide on, close is held back and full screen is refused. The bottom bar ignores the
// mouse until the guide overlay appears after about 1.5 s, then takes input again. Tapping the
// guide toggle switches to listen mode, the real marker slides from x 4 to 66, and the guide's
// audio button replaces the toggle step. Tapping that button turns the guide off in the stored
// settings and starts an audio request.
TEST_F(DetailFixture, TheGuideLeadsFromTheToggleToGenerateAudioAndEndsForGood) {
    DetailViewController* detail = open(true);
    // Close and full screen are both tried while the guide is still pending, and neither takes
    // effect.
    detail->screenHeaderDetail()->closeButton()->click();
    detail->toggleFullscreen();
    env.advance(0.5);
    EXPECT_FALSE(detail->isBeingDismissed()) << "close waits for the guide";
    EXPECT_FALSE(detail->isFullScreen());
    EXPECT_TRUE(detail->adjustBottomView()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(detail->guideBgView(), nullptr);
    env.advance(1.5);
    ASSERT_NE(detail->guideBgView(), nullptr);
    ASSERT_NE(detail->guideToggle(), nullptr);
    EXPECT_FALSE(detail->adjustBottomView()->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(detail->guideToggle()->geometry().size(), detail->adjustBottomView()->toggleModeView()->size());
    test::saveGalleryShot(&window, "Detail-guide-toggle", colorCream());

    // Whichever side is tapped, the guide goes on in listen mode; the real switch slides there in 0.3 s.
    RoundedView* marker = detail->adjustBottomView()->toggleModeView()->selectView();
    EXPECT_EQ(marker->x(), 4);
    // The read side is tapped, yet the guide moves on to listen mode anyway.
    detail->guideToggle()->readIconBtn()->click();
    env.advance(0.1);
    // At 0.1 s into the 0.3 s slide the marker still reads 4; by 0.5 s it has reached 66.
    EXPECT_EQ(marker->x(), 4) << "still sliding";
    env.advance(0.4);
    EXPECT_EQ(marker->x(), 66);
    EXPECT_FALSE(detail->isReadMode);
    EXPECT_TRUE(detail->listenDetailView()->isVisible());
    ASSERT_NE(detail->guideAudioButton(), nullptr);
    EXPECT_TRUE(detail->guideToggle() == nullptr || !detail->guideToggle()->isVisible()) << "the first step is gone";
    EXPECT_FALSE(detail->adjustBottomView()->toggleModeView()->markerOnRead());
    test::saveGalleryShot(&window, "Detail-guide-audio", colorCream());

    // Ending the guide also requests chapter audio, and the loading view shows until about 3 s
    // later.
    detail->guideAudioButton()->click();
    env.advance(0.01);
    EXPECT_FALSE(UserDefaultService::shared().isShowGuide());
    EXPECT_TRUE(detail->loadingView()->isVisible());
    env.advance(3);
    EXPECT_FALSE(detail->loadingView()->isVisible());
    detail->screenHeaderDetail()->closeButton()->click();
    env.advance(1);
    EXPECT_EQ(opener->presentedViewController(), nullptr);

    // Three seconds is longer than the 1.5 s the first guide took to appear, so a guide that was
    // going to show would be there by then.
    DetailViewController* again = open(false);
    env.advance(3);
    EXPECT_EQ(again->guideBgView(), nullptr);
}

// Runs twice, once with a right click and once with a 0.6 s press and hold. Either gesture opens a
// two-entry menu without counting as a tap on the page. Choosing Copy copies the key idea, leaves
// full screen untouched and closes the menu.
TEST_F(DetailFixture, AKeyIdeaMenuOpensOnRightClickOrPressAndHoldAndItsChoiceDoesOnlyThat) {
    for (bool hold : {false, true}) {
        SCOPED_TRACE(hold ? "press and hold" : "right click");
        DetailViewController* detail = open();
        ChapterDetailCell* page = detail->readDetailView()->pageAt(2);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->keyIdeaViews().size(), 1u);
        KeyIdeaView* idea = page->keyIdeaViews()[0];
        const QPoint centre = idea->rect().center();
        // Resets the pasteboard so that the copy below is proven by this pass, not by the previous
        // one.
        Pasteboard::general().setString("");
        if (hold) {
            QTest::mousePress(idea, Qt::LeftButton, {}, centre);
            // 0.6 s between press and release is the hold this test treats as a long press.
            env.advance(0.6);
            QTest::mouseRelease(idea, Qt::LeftButton, {}, centre);
        } else {
            // What the window delivers for a right click.
            QTest::mousePress(idea, Qt::RightButton, {}, centre);
            QContextMenuEvent rightClick(QContextMenuEvent::Mouse, centre, idea->mapToGlobal(centre));
            QApplication::sendEvent(idea, &rightClick);
            QTest::mouseRelease(idea, Qt::RightButton, {}, centre);
        }
        env.advance(0.1);
        EXPECT_FALSE(detail->isFullScreen()) << "opening the menu is no tap on the page";
        // The menu is found as the application's active popup, so it must be a QMenu shown as a
        // popup.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[0]->text(), "Copy");
        // Clicks the centre of the first action's geometry inside the menu, as a user would.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
        env.advance(0.5);
        EXPECT_EQ(Pasteboard::general().string(), "Make it obvious.");
        EXPECT_FALSE(detail->isFullScreen()) << "the choice does only what it says";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // Dismissed without animation so that the next pass opens a fresh screen.
        detail->dismiss(false);
        env.advance(1);
    }
}

// Double-clicking each guide button must act only once. On the toggle step the second click does
// not switch back from listen mode. On the audio step the guide ends, the overlay goes and one
// audio request starts.
TEST_F(DetailFixture, ADoubleClickOnEachGuideButtonEndsTheGuideOnce) {
    DetailViewController* detail = open(true);
    env.advance(1.5);
    ASSERT_NE(detail->guideToggle(), nullptr);
    doubleClick(detail->guideToggle()->readIconBtn());
    env.advance(0.5);
    // Processes pending deferred deletions, as the event loop would, before checking the mode.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(detail->isReadMode) << "the second click does not turn the screen back";
    ASSERT_NE(detail->guideAudioButton(), nullptr);

    doubleClick(detail->guideAudioButton());
    env.advance(0.01);
    EXPECT_EQ(detail->guideBgView(), nullptr) << "the overlay is gone once the guide ends";
    // The event loop deletes the overlay; the throttled second click arrives afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    env.advance(0.5);
    EXPECT_FALSE(UserDefaultService::shared().isShowGuide());
    EXPECT_TRUE(detail->loadingView()->isVisible());
    env.advance(3);
    EXPECT_FALSE(detail->loadingView()->isVisible());
}

TEST_F(DetailFixture, AFailedSpeechRequestShowsTheErrorUnlessARequestWasCancelledWhileItRan) {
    // No endpoint has arrived: the request fails without leaving the machine, on a later turn.
    // A cancel left over from an earlier request (the summarising screen's) does not silence it.
    enum class Cancel { none, before, during };
    // Three cases: no cancel, the global cancel flag already set before the request, and the flag
    // set after the request starts. Only the last one hides the error popup. In every case loading
    // ends and chapter 2 stores no audio.
    for (Cancel cancel : {Cancel::none, Cancel::before, Cancel::during}) {
        const bool quiet = cancel == Cancel::during;
        DetailViewController* detail = open(false, true, false);
        // requestCancelledByUser is global state, so it is set or cleared on each pass before the
        // request is made.
        requestCancelledByUser = cancel == Cancel::before;
        detail->requestChapterAudio();
        // Set after requestChapterAudio returns but before its failure is delivered on a later
        // turn; that window is what during means.
        if (cancel == Cancel::during) requestCancelledByUser = true;
        EXPECT_TRUE(detail->loadingView()->isVisible());
        // Runs the environment until loading ends, however long the failure takes, rather than
        // advancing a fixed time.
        env.runUntil([&] { return !detail->loadingView()->isVisible(); });
        env.advance(0.1);
        EXPECT_FALSE(detail->loadingView()->isVisible());
        EXPECT_EQ(detail->errorPopup()->isVisible(), !quiet) << static_cast<int>(cancel);
        if (!quiet) {
            EXPECT_EQ(lastApiError->statusCode, "-1");
            test::saveGalleryShot(&window, "Detail-speech-error", colorCream());
        }
        EXPECT_FALSE(stored().chapters[2].chapterAudio);
        detail->dismiss(false);
        env.advance(1);
    }
}

// In dark mode the chapter list uses the charcoal background, lists all four chapters, and dims
// the unsummarised chapter's label and icon to 0.4. Tapping a summarised row closes the list and
// moves to that chapter. Tapping the unsummarised row closes the list and prompts to summarise,
// and the index stays where it was.
TEST_F(DetailFixture, TheChapterListDimsUnsummarisedChaptersAndReportsTheTappedRow) {
    DetailViewController* detail = open();
    ModelManagerImpl::shared().setReadingMode("dark");
    detail->adjustBottomView()->menuBtn()->click();
    env.advance(1);
    auto* list = dynamic_cast<ChapterModal*>(detail->presentedViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->modeColor(), "dark");
    EXPECT_EQ(list->backgroundColor(), colorCharcoal());
    EXPECT_EQ(list->screenHeader()->titleLabel()->text(), "Chapters");
    ASSERT_EQ(list->chapterTableView()->numberOfItems(), 4);
    auto* summarised = dynamic_cast<ChapterModalCell*>(list->chapterTableView()->cellForItem(1));
    auto* later = dynamic_cast<ChapterModalCell*>(list->chapterTableView()->cellForItem(3));
    ASSERT_TRUE(summarised && later);
    EXPECT_EQ(summarised->chapterLabel()->text(), "Beginnings");
    EXPECT_EQ(viewAlpha(summarised->chapterLabel()), 1.0);
    EXPECT_EQ(viewAlpha(later->chapterLabel()), 0.4);
    EXPECT_EQ(viewAlpha(later->iconImageView()), 0.4);
    EXPECT_EQ(summarised->backgroundColor(), colorCharcoal());
    test::saveGalleryShot(&window, "Detail-chapter-list-dark", colorCharcoal());
    // QString(200, 'w') with every wwwww replaced by "word " gives forty words in 200 characters.
    // At width 360 that text must wrap and make the row taller than a one-word title.
    EXPECT_GT(ChapterModalCell::heightFor(QString(200, 'w').replace("wwwww", "word "), 360),
              ChapterModalCell::heightFor("Short", 360))
        << "a long title wraps and the row grows";

    list->chapterTableView()->tapItem(1);
    env.advance(1);
    EXPECT_EQ(detail->presentedViewController(), nullptr);
    EXPECT_EQ(detail->currentIndex, 1);
    EXPECT_EQ(detail->readDetailView()->pageControlView()->countLabel()->text(), "Page 2 of 4");

    detail->adjustBottomView()->menuBtn()->click();
    env.advance(1);
    // The list is looked up again after it is presented anew, so the earlier pointer is not
    // reused.
    dynamic_cast<ChapterModal*>(detail->presentedViewController())->chapterTableView()->tapItem(3);
    env.advance(1);
    EXPECT_EQ(detail->presentedViewController(), nullptr);
    EXPECT_TRUE(detail->notiSumPopup()->isVisible());
    EXPECT_EQ(detail->currentIndex, 1);
}

// For each colour mode, renders the window and checks that the reader's icons and the chapter
// sheet's icons stand out from what lies behind them.
TEST_F(DetailFixture, TheReadersIconsStandOutFromWhatIsAroundThemInEveryColourMode) {
    // Page 2 of 4: both neighbours are summarised, so both arrows of the page strip are live.
    DetailViewController* detail = open(false, false, true, 1);
    PageControlView* strip = detail->readDetailView()->pageControlView();
    const auto centreOf = [&](QWidget* w) { return w->mapTo(&window, w->rect().center()); };
    // Every icon is seen: its most distinct pixel is at least 3:1 against the page around it, and the
    // pixels that are span at least half its height (a whole glyph, not a speck of antialiasing).
    const auto expectLegible = [&](const QImage& shot, const char* what, QWidget* icon, const QColor& around) {
        ASSERT_TRUE(icon->isVisible()) << what;
        ASSERT_TRUE(window.rect().contains(QRect(icon->mapTo(&window, QPoint()), icon->size()))) << what;
        const test::RenderedMark mark = test::renderedMark(shot, &window, icon);
        EXPECT_EQ(mark.background, around) << what;
        EXPECT_GE(mark.contrast, 3.0) << what << ": " << mark.describe();
        EXPECT_GE(mark.standingOut.height(), 0.5) << what << ": " << mark.describe();
    };
    // Each mode is paired with the page colour the window is rendered over.
    for (const auto& [mode, page] : {std::pair{"dark", colorCharcoal()}, {"light", colorCream()}, {"old", colorOldPaper()}}) {
        SCOPED_TRACE(mode);
        ModelManagerImpl::shared().setReadingMode(mode);
        env.advance(0.5);
        const QImage reader = test::renderShot(&window, page);
        test::saveShot(reader, QString("Reader-icons-%1").arg(mode));
        expectLegible(reader, "the reader's close button", detail->screenHeaderDetail()->closeButton()->symbolImageView(), page);
        expectLegible(reader, "the previous-chapter arrow", strip->backButton()->symbolImageView(), page);
        expectLegible(reader, "the next-chapter arrow", strip->nextButton()->symbolImageView(), page);
        // The round buttons of the bottom bar have a fill of their own.
        const QColor toolButton = readerThemeNamed(mode)->toolButton;
        expectLegible(reader, "the chapters button", detail->adjustBottomView()->menuBtn()->symbolImageView(), toolButton);
        expectLegible(reader, "the display settings button", detail->adjustBottomView()->modeTextBtn()->symbolImageView(),
                      toolButton);

        // Clicked at its window position rather than called directly, so the button has to be
        // reachable there.
        test::clickAt(&window, centreOf(detail->adjustBottomView()->menuBtn()));
        env.advance(1);
        auto* list = dynamic_cast<ChapterModal*>(detail->presentedViewController());
        ASSERT_NE(list, nullptr);
        const QImage sheet = test::renderShot(&window, page);
        test::saveShot(sheet, QString("Reader-chapters-icons-%1").arg(mode));
        expectLegible(sheet, "the sheet's close button", list->screenHeader()->closeButton()->symbolImageView(), page);
        // The chevrons of the summarised chapters (the last one is dimmed as not summarised).
        for (int row = 0; row < 3; ++row) {
            auto* cell = dynamic_cast<ChapterModalCell*>(list->chapterTableView()->cellForItem(row));
            ASSERT_NE(cell, nullptr) << row;
            expectLegible(sheet, "a chapter's chevron", cell->iconImageView(), page);
        }
        // Closing the sheet at the end of each pass leaves the reader uncovered for the next mode.
        test::clickAt(&window, centreOf(list->screenHeader()->closeButton()));
        env.advance(1);
        EXPECT_EQ(detail->presentedViewController(), nullptr) << "the sheet's close button closes it";
    }
}

namespace {
// Records each adjustText call the sheet makes as a (size, font) pair, so tests can check exactly
// which changes reached the reader.
struct RecordingReader : AdjustTextDelegate {
    std::vector<std::pair<int, int>> calls;
    void adjustText(int size, int font) override { calls.emplace_back(size, font); }
};
}  // namespace

// Seeds the stored options with size 14 and brightness 0.8 while the device sits at 0.3, then
// presents the sheet on its own with a recording delegate. Opening restores the stored brightness
// and tells the reader nothing. Dragging from 14 to 20 shows only 14, 16, 18 and 20 and reports
// 16, 18 and 20 once each. Brightness changes no text, the third font reports font 2, and swatch 0
// publishes dark.
TEST_F(DetailFixture, DisplaySettingsStoreEachChangeAtOnceAndTellTheReader) {
    ReadOptionModel stored = UserDefaultService::shared().readOption();
    stored.textSize = 14;
    stored.brightness = 0.8f;
    UserDefaultService::shared().setReadOption(stored);
    brightnessProvider().setBrightness(0.3f);
    auto reader = std::make_shared<RecordingReader>();
    auto sheet = std::make_shared<SizeTextModal>();
    sheet->adjustDelegate = reader;
    sheet->setModalPresentationStyle(ModalPresentationStyle::bottomSheet);
    opener->present(sheet, true);
    env.advance(1);
    test::saveGalleryShot(&window, "Detail-display-settings", colorCream());
    for (FontTextButton* button : sheet->fontButtons()) {
        // Maps the button into the sheet's view coordinates, so any part cut off by the sheet
        // would fall outside its rect.
        const QRect onSheet(button->mapTo(sheet->view(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(sheet->view()->rect().contains(onSheet)) << "the whole button shows";
    }
    EXPECT_EQ(sheet->fontSizeView()->sizeSlider()->value(), 14.0f);
    EXPECT_FLOAT_EQ(brightnessProvider().brightness(), 0.8f) << "the stored brightness comes back";
    EXPECT_TRUE(reader->calls.empty()) << "the stored values are what the reader shows already";

    // A slow drag shows only the snap points and tells the reader three times.
    reader->calls.clear();
    std::set<float> shown;
    // Steps of 0.1 added up as floats miss 20 exactly, so the 0.001 margin lets the last step near
    // 20 still run.
    for (float v = 14; v <= 20.001f; v += 0.1f) {
        sheet->sizeSliderMoved(v);
        shown.insert(sheet->fontSizeView()->sizeSlider()->value());
    }
    EXPECT_EQ(shown, (std::set<float>{14, 16, 18, 20}));
    EXPECT_EQ(reader->calls, (std::vector<std::pair<int, int>>{{16, 1}, {18, 1}, {20, 1}}));

    reader->calls.clear();
    sheet->applyBrightness(0.5f);
    EXPECT_FLOAT_EQ(brightnessProvider().brightness(), 0.5f);
    EXPECT_TRUE(reader->calls.empty()) << "the brightness changes no text";

    FontTextButton* times = sheet->fontButtons().at(2);
    times->click();
    // The size stays 20 from the drag, and only the font index changes to 2.
    EXPECT_EQ(reader->calls.back(), (std::pair<int, int>{20, 2}));
    EXPECT_EQ(times->backgroundColor(), colorNearBlack());
    EXPECT_EQ(sheet->fontButtons().at(1)->backgroundColor(), QColor(Qt::transparent));

    // A swatch publishes the mode; the sheet restyles and rebuilds its buttons in that look.
    sheet->readingModeView()->colorModeCollectionView()->tapItem(0);
    env.advance(0.1);
    EXPECT_EQ(ModelManagerImpl::shared().readingModePublisher.value(), "dark");
    EXPECT_EQ(sheet->backgroundColor(), colorCharcoal());
    EXPECT_EQ(sheet->fontButtons().at(2)->backgroundColor(), colorOffWhite()) << "the current style stays selected";
    EXPECT_EQ(sheet->fontSizeView()->sizeSlider()->unfilledColor(), colorTextGray());
    test::saveGalleryShot(&window, "Detail-display-settings-dark", colorCharcoal());
    // After selecting Dark with a capital letter, item 0 is still the selected swatch.
    sheet->readingModeView()->selectColorMode("Dark");
    EXPECT_EQ(sheet->readingModeView()->colorModeCollectionView()->selectedIndex(), 0);

    // The aggregate initialiser follows the model's member order, and the values are the last
    // size, font, brightness and mode set above.
    EXPECT_EQ(UserDefaultService::shared().readOption(), (ReadOptionModel{20, 2, 0.5f, "dark"}));
}

namespace {
// Counts the reader's reloads: a reload takes every page in sight down and puts it up anew.
struct PageReloads : QObject {
    // The number of Hide events seen on the watched pages.
    int count = 0;
    // Watches only the pages that are visible at construction, so a reload shows up as those pages
    // being hidden; pages created later are not watched.
    explicit PageReloads(ReadDetailView* reader) {
        for (QObject* object : reader->detailCollectionView()->children())
            if (auto* page = qobject_cast<ChapterDetailCell*>(object); page && page->isVisible()) page->installEventFilter(this);
    }
    // Counts without consuming: returning false lets every event still reach the page.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) ++count;
        return false;
    }
};
}  // namespace

// Opening and closing the settings sheet, or moving only the brightness, must leave the reader's
// pages alone. Moving the size slider must hide and rebuild them, which PageReloads detects.
TEST_F(DetailFixture, TheDisplaySettingsReloadTheReaderOnlyWhenTheTextChanges) {
    DetailViewController* detail = open();
    const auto centreOf = [&](QWidget* w) { return w->mapTo(&window, w->rect().center()); };
    PageReloads reloads(detail->readDetailView());
    const auto openSheet = [&] {
        test::clickAt(&window, centreOf(detail->adjustBottomView()->modeTextBtn()));
        env.advance(1);
        return dynamic_cast<SizeTextModal*>(detail->presentedViewController());
    };
    const auto closeSheet = [&] {
        test::clickAt(&window, QPoint(window.width() / 2, 40));  // on the dim
        env.advance(1);
        ASSERT_EQ(detail->presentedViewController(), nullptr);
    };
    // Clicks a slider at the given share of its width and half its height, in window coordinates.
    const auto clickAlong = [&](QWidget* slider, double share) {
        test::clickAt(&window, slider->mapTo(&window, QPoint(static_cast<int>(slider->width() * share), slider->height() / 2)));
        env.advance(0.1);
    };
    const ReadOptionModel stored = UserDefaultService::shared().readOption();
    SizeTextModal* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    closeSheet();
    EXPECT_EQ(reloads.count, 0) << "opened and closed with nothing changed";

    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    const float brightness = brightnessProvider().brightness();
    clickAlong(sheet->brightnessSliderView()->brightnessSlider(), 0.2);
    EXPECT_NE(brightnessProvider().brightness(), brightness) << "the click moved the brightness";
    EXPECT_EQ(reloads.count, 0) << "the brightness changes no text";
    EXPECT_EQ(UserDefaultService::shared().readOption().textSize, stored.textSize);

    // Just under the full width, so the click lands inside the slider at its top end.
    clickAlong(sheet->fontSizeView()->sizeSlider(), 1.0 - 1e-3);
    EXPECT_NE(UserDefaultService::shared().readOption().textSize, stored.textSize);
    EXPECT_GT(reloads.count, 0) << "a new size lays the text out anew";
    closeSheet();
}

// Size 20 with font 0 sets the body text and key ideas to 20 pixels and the title to 25.
TEST_F(DetailFixture, TheReaderTakesSizeAndFontFromTheDisplaySettings) {
    DetailViewController* detail = open();
    detail->adjustBottomView()->modeTextBtn()->click();
    env.advance(1);
    ASSERT_NE(dynamic_cast<SizeTextModal*>(detail->presentedViewController()), nullptr);
    // Calls adjustText on the screen directly, with the same arguments the sheet's delegate
    // receives.
    detail->adjustText(20, 0);
    env.advance(0.1);
    ChapterDetailCell* page = detail->readDetailView()->pageAt(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->chapterContentLabel()->font().pixelSize(), 20) << "the system font is not scaled";
    EXPECT_EQ(page->chapterTitleLabel()->font().pixelSize(), 25);
    EXPECT_EQ(page->keyIdeaViews().at(0)->ideaLabel()->font().pixelSize(), 20);
}

// A right click on a key idea offers Copy and Share & save, and the second entry opens a card with
// the title, author, quoted idea and credit line. Save and share each pass one image to their
// callbacks, sized to the main view at its pixel ratio and starting with graphite in dark mode.
// The card stays open until opacityButton is clicked.
TEST_F(DetailFixture, AKeyIdeaBecomesACardWhosePictureIsItsSquareContent) {
    DetailViewController* detail = open();
    ChapterDetailCell* page = detail->readDetailView()->pageAt(2);
    ASSERT_NE(page, nullptr);
    // The long press (a right click here) offers the two entries as written; the second opens the card.
    KeyIdeaView* idea = page->keyIdeaViews().at(0);
    QContextMenuEvent press(QContextMenuEvent::Mouse, idea->rect().center(), idea->mapToGlobal(idea->rect().center()));
    QCoreApplication::sendEvent(idea, &press);
    env.advance(0.1);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList entries;  // as shown: a shortcut marker would vanish from the shown text
    for (QAction* action : menu->actions()) entries << action->iconText();
    EXPECT_EQ(entries, (QStringList{"Copy", "Share & save"}));
    // QList::value returns a null pointer instead of failing when there is no second action.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().value(1)).center());
    env.advance(0.5);
    SaveAndSharePopup* card = detail->saveAndSharePopup();
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(card->nameBookLabel()->text(), "Small Habits");
    EXPECT_EQ(card->authorLabel()->text(), "A. Writer");
    EXPECT_EQ(card->keyIdeaLabel()->text(), "\"Make it obvious.\"");
    EXPECT_EQ(card->fromLabel()->text(), "made by Quenbury");
    ModelManagerImpl::shared().setReadingMode("dark");
    env.advance(0.5);
    test::saveGalleryShot(&window, "Detail-key-idea-card-dark", colorCharcoal());

    std::vector<QImage> saved, shared;
    card->actionSave = [&](const QImage& image) { saved.push_back(image); };
    card->actionShare = [&](const QImage& image) { shared.push_back(image); };
    card->saveButton()->click();
    env.advance(0.5);
    card->shareButton()->click();
    env.advance(0.5);
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(shared.size(), 1u);
    const QImage& image = saved.front();
    // Dividing by the device pixel ratio compares the image in logical units with the main view's
    // size.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), card->mainView()->size());
    EXPECT_EQ(image.pixelColor(0, 0), colorGraphite()) << "square corners, no border: the content area only";
    EXPECT_TRUE(card->isVisible()) << "save and share leave the card open";

    // An empty idea keeps its quotes; a long title shrinks to two lines.
    const int titleSize = card->nameBookLabel()->font().pixelSize();
    // The title repeated four times runs to 112 characters.
    card->configureShareCard(QString("A very long title of a book ").repeated(4), "Someone", "");
    EXPECT_EQ(card->keyIdeaLabel()->text(), "\"\"");
    EXPECT_LT(card->nameBookLabel()->font().pixelSize(), titleSize);
    // Two lines at most: the label's height fits within twice the line spacing of its shrunken
    // font.
    EXPECT_LE(card->nameBookLabel()->height(), 2 * QFontMetrics(card->nameBookLabel()->font()).lineSpacing());

    card->opacityButton()->click();
    env.advance(0.5);
    EXPECT_FALSE(card->isVisible());
}

// Shows the same card twice and saves it each time. Both images must have the same width and
// height, so the first showing must not be measured before its layout is done.
TEST_F(DetailFixture, TheFirstKeyIdeaCardIsAsTallAsTheSameCardShownAgain) {
    DetailViewController* detail = open();
    SaveAndSharePopup* card = detail->saveAndSharePopup();
    ASSERT_FALSE(card->isVisible());
    const QString idea = "Every action you take is a vote for the type of person you wish to become, and small wins add up.";
    std::vector<QImage> saved;
    card->actionSave = [&](const QImage& image) { saved.push_back(image); };
    for (int showing = 0; showing < 2; ++showing) {
        card->configureShareCard("Atomic Habits", "James Clear", idea);
        card->show();
        env.advance(0.5);
        card->saveButton()->click();
        env.advance(0.5);
        // Hiding between passes makes the second show a fresh appearance, like the first one.
        card->hide();
    }
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].width(), saved[1].width());
    EXPECT_EQ(saved[0].height(), saved[1].height()) << "the first card is laid out before its lines are measured";
}

// From index 1, Right, Left, Page Up and Page Down each turn one page. So do sideways wheel
// notches on the page and vertical ones over the page strip, and a half notch counts only once a
// second half completes it. A vertical wheel over the text turns nothing. With the settings sheet
// up, keys go to the sheet, and Escape closes the sheet first and the reader second.
TEST_F(DetailFixture, KeysAndTheWheelTurnOnePageAsTheChevronsDoAndEscapeClosesTheTopmostLayerFirst) {
    DetailViewController* detail = open(false, false, true, 1);
    ReadDetailView* reader = detail->readDetailView();
    QApplication::setActiveWindow(&window);
    const auto key = [&](Qt::Key k) {
        // Keys go to whichever widget has focus, or to the window when none does, as a real
        // keypress would.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(&window), k);
        env.advance(0.5);
    };
    // The collection view's geometry is in the reader's coordinates, so mapping from the reader
    // gives its centre in the window.
    const QPoint onPage = reader->mapTo(&window, reader->detailCollectionView()->geometry().center());
    const QLabel* count = reader->pageControlView()->countLabel();
    const QPoint onStrip = count->mapTo(&window, count->rect().center());
    const auto wheel = [&](QPoint at, QPoint angle) {
        test::wheelAt(&window, at, angle);
        env.advance(0.5);
    };
    // From page 2 (index 1) of four; the last chapter is not summarised.
    struct Step {
        const char* input;
        std::function<void()> act;
        std::int64_t index;
        bool asksToSummarise;
    };
    // Steps run in order, each starting from the index the previous one left. The counter reads
    // index + 1, so index 2 shows Page 3 of 4. A wheel of -120 sideways moves forward one page and
    // +120 moves back; two moves of +60 add up to one notch.
    const Step steps[] = {
        {"Right", [&] { key(Qt::Key_Right); }, 2, false},
        {"Right before a chapter that is not summarised", [&] { key(Qt::Key_Right); }, 2, true},
        {"Left", [&] { key(Qt::Key_Left); }, 1, false},
        {"Page Up", [&] { key(Qt::Key_PageUp); }, 0, false},
        {"Left on the first page", [&] { key(Qt::Key_Left); }, 0, false},
        {"Page Down", [&] { key(Qt::Key_PageDown); }, 1, false},
        {"a wheel notch sideways on the page", [&] { wheel(onPage, QPoint(-120, 0)); }, 2, false},
        {"a wheel notch back sideways", [&] { wheel(onPage, QPoint(120, 0)); }, 1, false},
        {"a wheel notch down over the page control", [&] { wheel(onStrip, QPoint(0, -120)); }, 2, false},
        {"half a notch sideways is no page yet", [&] { wheel(onPage, QPoint(60, 0)); }, 2, false},
        {"the other half is", [&] { wheel(onPage, QPoint(60, 0)); }, 1, false},
        {"a wheel up over the text only scrolls the text", [&] { wheel(onPage, QPoint(0, 120)); }, 1, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.input);
        step.act();
        EXPECT_EQ(detail->currentIndex, step.index);
        EXPECT_EQ(reader->pageControlView()->countLabel()->text(), QString("Page %1 of 4").arg(step.index + 1));
        // Only the step that tries to enter chapter 3 should show the prompt. It is cancelled so
        // the next step starts with no popup.
        EXPECT_EQ(detail->notiSumPopup()->isVisible(), step.asksToSummarise);
        if (step.asksToSummarise) {
            detail->notiSumPopup()->cancelButton()->click();
            env.advance(0.5);
        }
    }

    // The display settings sheet over the reader takes the keys: the pages stay, Escape closes the
    // sheet alone, a second Escape the reader.
    SymbolButton* settings = detail->adjustBottomView()->modeTextBtn();
    // Presents the settings sheet over the reader with a mouse click at the button's centre.
    QTest::mouseClick(settings, Qt::LeftButton, {}, settings->rect().center());
    env.advance(1);
    ASSERT_NE(dynamic_cast<SizeTextModal*>(detail->presentedViewController()), nullptr);
    key(Qt::Key_Right);
    EXPECT_EQ(detail->currentIndex, 1) << "the sheet covers the reader";
    key(Qt::Key_Escape);
    env.advance(1);
    EXPECT_EQ(detail->presentedViewController(), nullptr);
    ASSERT_NE(opener->presentedViewController(), nullptr) << "the reader is still there";
    key(Qt::Key_Escape);
    env.advance(1);
    EXPECT_EQ(opener->presentedViewController(), nullptr);
}
