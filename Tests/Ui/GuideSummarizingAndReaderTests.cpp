/*
 * Drives the guide's summarizing screen and the reader through a fixture that publishes the remote
 * config, creates the model store, shows a navigation stack in a window and then clears recorded
 * analytics events. Each test moves the test clock in fixed steps and checks labels, when
 * dismissal starts, and what the opener presents afterwards. The reader test hands over a record
 * that differs from the library's copy, so the page text shows which of the two the reader loaded.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "Components/Header/ScreenHeader.h"
#include "Components/Header/ScreenHeaderDetail.h"
#include "Components/Others/CustomCircularProgressView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Platform/AnalyticsClient.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Detail/ReadDetailView.h"
#include "Views/Summarize/GuideSummarizingViewController.h"
#include "Views/Summarize/WyLoadingLabel.h"

using namespace vireloom;

namespace {

// Book "guide" with lastRead 1, so the reader should open on its second chapter; that chapter's
// title and content hold markup tags so a plain-text display shows them literally.
BookModel sampleBook() {
    return test::BookBuilder("guide")
        .title("Sample")
        .lastRead(1)
        .chapter(test::ChapterBuilder("c0").title("Intro").content("About").done())
        .chapter(test::ChapterBuilder("c1").title("First <b>chapter</b>").content("Its <i>text</i>.").done());
}

struct Fixture {
    test::ScreenWidth width{393};
    test::TestEnvironment env;
    Window window;
    std::shared_ptr<BaseViewController> opener = std::make_shared<BaseViewController>();
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(opener);

    // Config and the model store exist before advance(0) runs queued work and before the window is
    // shown; events are cleared last so each test's checks count only what happens after setup.
    Fixture() {
        RemoteConfigManagerImpl::shared().didGetConfigPublisher.accept(true);
        ModelManagerImpl::shared();
        env.advance(0);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        env.advance(1);
        AnalyticsClient::shared().clearEvents();
    }
    // Null unless the opener presents a NavigationController whose top is a DetailViewController:
    // the reader always comes wrapped in its own navigation.
    DetailViewController* reader() {
        auto* readerNav = dynamic_cast<NavigationController*>(opener->presentedViewController());
        return readerNav ? dynamic_cast<DetailViewController*>(readerNav->topViewController()) : nullptr;
    }
};

}  // namespace

TEST(GuideSummarizing, RunsItsScriptThenOpensTheSampleInTheReader) {
    Fixture f;
    ModelManagerImpl::shared().addBookToLibrary(sampleBook());
    auto screen = GuideSummarizingViewController::make(sampleBook());
    EXPECT_EQ(screen->modalPresentationStyle(), ModalPresentationStyle::fullScreen);
    f.opener->present(screen, true);
    f.env.advance(0.5);
    EXPECT_EQ(screen->screenHeader()->titleLabel()->text(), "Summarizing");
    EXPECT_TRUE(screen->processTitleLabel()->isAnimating());
    EXPECT_EQ(screen->processProgress()->percentLabel()->text(), "0%");
    // The close button shows but does nothing.
    EXPECT_TRUE(screen->screenHeader()->closeButton()->isVisible());
    screen->screenHeader()->closeButton()->click();

    // One second after presenting the progress reads 50%, and at two seconds 100%.
    f.env.advance(0.5);
    EXPECT_EQ(screen->processProgress()->percentLabel()->text(), "50%");
    f.env.advance(0.3);
    test::saveGalleryShot(&f.window, "GuideSummarizing-halfway", colorCream());
    f.env.advance(0.7);
    EXPECT_EQ(screen->processProgress()->percentLabel()->text(), "100%");
    f.env.advance(0.3);
    EXPECT_FALSE(screen->processTitleLabel()->isAnimating());
    // Steps so far add up to 2.99 s (0.5+0.5+0.3+0.7+0.3+0.69); the 0.011 s that follows crosses
    // three seconds, when dismissal starts, the same close time as the no-book case.
    f.env.advance(0.69);
    EXPECT_FALSE(screen->isBeingDismissed());
    EXPECT_EQ(f.opener->presentedViewController(), screen.get());
    f.env.advance(0.011);
    EXPECT_TRUE(screen->isBeingDismissed());
    f.env.advance(1);
    DetailViewController* reader = f.reader();
    ASSERT_NE(reader, nullptr);
    // Index 1 comes from the sample's lastRead.
    EXPECT_TRUE(reader->isReadMode);
    EXPECT_EQ(reader->currentIndex, 1);
    EXPECT_TRUE(AnalyticsClient::shared().events().empty()) << "no request, token or event of any kind";
}

TEST(GuideSummarizing, WithoutABookClosesAfterThreeSecondsAndOpensNothing) {
    Fixture f;
    // With no book, the same three-second timer closes the screen, and with nothing to open the
    // opener ends with no presented controller.
    auto screen = GuideSummarizingViewController::make(std::nullopt);
    f.opener->present(screen, true);
    f.env.advance(2.99);
    EXPECT_FALSE(screen->isBeingDismissed());
    f.env.advance(0.011);
    EXPECT_TRUE(screen->isBeingDismissed());
    f.env.advance(2);
    EXPECT_EQ(f.opener->presentedViewController(), nullptr);
}

TEST(Reader, ShowsTheLibrarysCopyAsPlainTextStampsItAndReloadsAfterASummary) {
    Fixture f;
    UserDefaultService::shared().setIsShowGuide(false);
    ModelManagerImpl::shared().addBookToLibrary(sampleBook());
    BookModel handedOver = sampleBook();
    handedOver.title = "Stale record";
    handedOver.chapters[1].content = "Stale text";
    // The fixture already advanced one second; 123 more puts the clock at the value 1'700'000'124
    // expected as the library entry's openTime once the reader opens.
    f.env.advance(123);
    DetailViewController::openReader(*f.opener, handedOver);
    f.env.advance(1);
    DetailViewController* reader = f.reader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(f.opener->presentedViewController()->modalPresentationStyle(), ModalPresentationStyle::overFullScreen);
    ChapterDetailCell* page = reader->readDetailView()->pageAt(1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->chapterTitleLabel()->text(), "First <b>chapter</b>");
    EXPECT_EQ(page->chapterTitleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(page->chapterContentLabel()->text(), "Its <i>text</i>.") << "the library's copy, not the record handed over";
    EXPECT_EQ(ModelManagerImpl::shared().libraryPublisher.value().front().openTime, 1'700'000'124);
    test::saveGalleryShot(&f.window, "Reader", colorCream());

    // The summary is saved to the store first, then summarizingDidFinish tells the reader, and the
    // page is read back only after the clock moves.
    ModelManagerImpl::shared().saveChapterSummary("guide", "c1", "New text", {});
    reader->summarizingDidFinish();
    f.env.advance(1);
    EXPECT_EQ(reader->readDetailView()->pageAt(1)->chapterContentLabel()->text(), "New text");

    reader->screenHeaderDetail()->closeButton()->click();
    f.env.advance(1);
    EXPECT_EQ(f.opener->presentedViewController(), nullptr);
}
