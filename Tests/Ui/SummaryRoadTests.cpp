/*
 * End-to-end tests of the summarising road, run against the local backend with virtual time. Road
 * starts the backend and points the app at it through VIRELOOM_API_BASE_URL. It loads the bundled
 * remote configuration, waits for a config value and roots a HomeStandIn in a visible window. Each
 * test opens the options modal through Road, taps real widgets, and moves time with advance or
 * waitFor. It then checks the stored library, the topmost screen, the requests the backend
 * recorded, console lines and peak memory.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "Components/Header/ScreenHeaderDetail.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/AttributedLabel.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "DevBackend.h"
#include "Framework/AnimatedValue.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Io/Bundle.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/FullDisk.h"
#include "Support/Core/PeakMemory.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/TextPoints.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Detail/PageControlView.h"
#include "Views/Detail/ReadDetailView.h"
#include "Views/Detail/ReadingMode.h"
#include "Views/Overview/ChapterBookSum.h"
#include "Views/Overview/ChapterSummarizeView.h"
#include "Views/Overview/CoverViewController.h"
#include "Views/Summarize/GuideSummarizingViewController.h"
#include "Views/Summarize/Options/OptionsModal.h"
#include "Views/Summarize/SummarizingViewController.h"

using namespace vireloom;

namespace {

// Plays Home: opens the options modal for a proposed book and, when the book is created, presents
// the summarising screen while the sheet is still being dismissed.
class HomeStandIn : public ViewController, public OptionsModalDelegate, public OptionsModalGuideDelegate {
public:
    void optionsModalDidCreateBook(const BookModel& book, bool isNew) override {
        present(SummarizingViewController::make(book, isNew), true);
    }
};

// The local backend (with its real token check) and the bundled remote configuration.
struct Road {
    // Declared first, so it is built before the backend and window and destroyed after them.
    test::TestEnvironment env;
    DevBackend backend;
    Window window;
    std::shared_ptr<HomeStandIn> home = std::make_shared<HomeStandIn>();

    explicit Road(bool showGuide) {
        // The backend has to be running before its baseURL is read into the environment on the
        // next line.
        EXPECT_TRUE(backend.start());
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        // The shared remote config service is replaced before RemoteConfigManagerImpl and
        // ModelManagerImpl are first obtained below.
        RemoteConfigService::setShared(std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(
            Bundle::main().resourcesDir() / "RemoteConfigDefaults.json")));
        auto& remote = RemoteConfigManagerImpl::shared();
        // Called only to create the shared model manager; the returned reference is discarded.
        ModelManagerImpl::shared();
        EXPECT_TRUE(env.runUntil([&] { return remote.didGetConfigValue(); }));
        env.advance(0);
        // Set before the window shows home; the guided-tour test passes true and expects the modal
        // to offer a guide button.
        UserDefaultService::shared().setIsShowGuide(showGuide);
        window.setRootViewController(home);
        window.makeKeyAndVisible();
    }
    // The destructor body runs before any member is destroyed, so home and the screens it presents
    // are detached while env and backend still exist.
    ~Road() { window.setRootViewController(nullptr); }

    std::shared_ptr<OptionsModal> openOptions() {
        auto modal = std::make_shared<OptionsModal>();
        modal->cover = "book_sample_2";
        modal->bookSearch = BookSearchModel{"Walden", "or, Life in the Woods", "Henry David Thoreau",
                                            {"Economy", "Where I Lived", "Reading"}};
        // Home serves as both delegates, so creating the book reaches optionsModalDidCreateBook
        // and presents the summarising screen.
        modal->delegate = home;
        modal->delegateGuide = home;
        home->present(modal, true);
        // One virtual second passes before the modal is returned, so callers tap a presented
        // modal.
        env.advance(1);
        return modal;
    }
    // Lets real replies arrive while virtual time moves on, until `done` holds.
    bool waitFor(const std::function<bool()>& done, int rounds = 1000) {
        // Each round waits at most 0.05 for done, then moves virtual time 0.25 seconds. With the
        // default 1000 rounds, up to 250 virtual seconds can pass, and the loop stops as soon as
        // done holds.
        for (int i = 0; i < rounds && !done(); ++i) {
            env.runUntil(done, 0.05);
            env.advance(0.25);
        }
        // Checked once more, so a condition reached during the last round still counts.
        return done();
    }
};

// Taps "See Details" on the popup and returns what the details show.
QString seeDetails(Road& road, ErrorNotificationPopup& popup) {
    EXPECT_TRUE(popup.tappableRange());
    // The click lands on the first character of the tappable range, located by pointOfCharacter in
    // the label's own coordinates.
    QTest::mouseClick(popup.subtitleLabel(), Qt::LeftButton, {},
                      test::pointOfCharacter(*popup.subtitleLabel(), popup.tappableRange()->location).toPoint());
    // Half a virtual second lets the details appear before their text is read.
    road.env.advance(0.5);
    return popup.errorDetailLabel()->text();
}

}  // namespace

TEST(SummaryRoad, APickedBookIsCreatedSummarisedChapterByChapterAndOpenedInTheReader) {
    Road road(false);
    auto modal = road.openOptions();
    // Tapping next starts the real creation and summarising against the backend.
    QTest::mouseClick(modal->nextButton(), Qt::LeftButton);

    auto bookDone = [] {
        auto library = UserDefaultService::shared().library();
        // Requires exactly one book in the library, so a second created book would keep this
        // false.
        return library.size() == 1 && library[0].isDoneSummarise;
    };
    ASSERT_TRUE(road.waitFor(bookDone));
    const BookModel book = UserDefaultService::shared().library()[0];
    EXPECT_EQ(book.title.empty(), false);
    EXPECT_EQ(book.format, "key_idea");
    ASSERT_GT(book.chapters.size(), 1u);
    for (const auto& chapter : book.chapters) {
        EXPECT_TRUE(chapter.isDoneSummarise) << chapter.title;
        EXPECT_FALSE(chapter.content.empty()) << chapter.title;
    }
    // Starts at chapter 1, so only the chapters after the first must carry ideas.
    for (size_t i = 1; i < book.chapters.size(); ++i) EXPECT_FALSE(book.chapters[i].ideas.empty());
    // At least one access-token request shows the backend's token check took part.
    EXPECT_GE(road.backend.requests("/api/v1/auth/access-token").size(), 1u);

    // One second after the last chapter the summarising screen closes and the reader opens.
    ASSERT_TRUE(road.waitFor([&] {
        auto* top = ViewController::topMost(road.home.get());
        return top && dynamic_cast<DetailViewController*>(top) != nullptr;
    }));
}

// Road(true) turns the guided tour on, which is why the modal has a guide button.
TEST(SummaryRoad, TheGuidedTourOpensTheScriptedScreenThenTheReader) {
    Road road(true);
    auto modal = road.openOptions();
    ASSERT_NE(modal->guideButton(), nullptr);
    QTest::mouseClick(modal->guideButton(), Qt::LeftButton);
    road.env.advance(1);
    EXPECT_NE(dynamic_cast<GuideSummarizingViewController*>(road.home->presentedViewController()), nullptr);
    // By 4.5 virtual seconds after the tap, the scripted screen has given way to the reader.
    road.env.advance(3.5);
    auto* top = ViewController::topMost(road.home.get());
    EXPECT_NE(dynamic_cast<DetailViewController*>(top), nullptr);
    EXPECT_TRUE(road.backend.requests().empty());  // the tour asks nothing of the backend
}

TEST(SummaryRoad, AHalfSummarisedHalfReadBookContinuesFromItsOverviewPage) {
    Road road(false);
    // Four chapters: 0 and 1 carry content and are done, 2 and 3 are empty and not done, and
    // reading was left in chapter 1 at 50.
    BookModel half = test::BookBuilder("walden")
                         .title("Walden")
                         .author("Henry David Thoreau")
                         .language("en")
                         .lastRead(1, 50)
                         .chapters(4, [](int i) {
                             return test::ChapterBuilder("w" + std::to_string(i))
                                 .title("Chapter " + std::to_string(i))
                                 .content(i < 2 ? "Summary of chapter " + std::to_string(i) + "." : "")
                                 .done(i < 2);
                         });
    half.format = "key_idea";
    ModelManagerImpl::shared().addBookToLibrary(half);
    auto page = std::make_shared<CoverViewController>();
    page->bookModel = half;
    auto nav = std::make_shared<NavigationController>(page);
    nav->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    road.home->present(nav, true);
    road.env.advance(1);
    // The reader is the top of the navigation controller that the overview page presents; this
    // yields null when nothing is presented or the top is another screen.
    auto reader = [&]() -> DetailViewController* {
        auto* detailNav = dynamic_cast<NavigationController*>(page->presentedViewController());
        return detailNav ? dynamic_cast<DetailViewController*>(detailNav->topViewController()) : nullptr;
    };
    auto closeReader = [&] {
        // An ASSERT inside this lambda only returns from the lambda, so a failed close is reported
        // but the test goes on.
        QTest::mouseClick(reader()->screenHeaderDetail()->closeButton(), Qt::LeftButton);
        road.env.advance(1);
        ASSERT_EQ(page->presentedViewController(), nullptr);
    };
    auto stored = [] {
        // Reads the walden entry from the published library, or a default BookModel when it is
        // absent.
        for (const BookModel& b : ModelManagerImpl::shared().libraryPublisher.value())
            if (b.id == "walden") return b;
        return BookModel{};
    };

    // Read on from where the book was left, one page back, after the page was opened.
    QTest::mouseClick(page->readButton(), Qt::LeftButton);
    road.env.advance(1);
    ASSERT_NE(reader(), nullptr);
    // The reader opens at chapter 1, the chapter stored with lastRead(1, 50).
    EXPECT_EQ(reader()->currentIndex, 1);
    QTest::mouseClick(reader()->readDetailView()->pageControlView()->backButton(), Qt::LeftButton);
    road.env.advance(0.5);
    closeReader();
    // One page back from chapter 1 at 50 is expected to be stored as chapter 0 at 25 percent once
    // the reader closes.
    EXPECT_FLOAT_EQ(stored().lastReadPercent, 25.0f);
    EXPECT_EQ(stored().lastReadChapter, 0);

    QTest::mouseClick(page->continueSumButton(), Qt::LeftButton);
    // Waits both for the whole book to be summarised and for the summarising screen to be gone
    // from the page.
    ASSERT_TRUE(road.waitFor([&] { return stored().isDoneSummarise && page->presentedViewController() == nullptr; }));
    EXPECT_FLOAT_EQ(stored().lastReadPercent, 25.0f) << "summarising keeps the reading progress";
    EXPECT_EQ(stored().lastReadChapter, 0);

    // Every freshly summarised row opens its chapter, also after the reader has been closed.
    for (int round = 0; round < 2; ++round) {
        auto rows = page->chapterBookSum()->rows();
        ASSERT_EQ(rows.size(), 4u);
        for (int i : {2, 3}) {
            // The rows are fetched again before each tap rather than reused from before the reader
            // opened.
            rows = page->chapterBookSum()->rows();
            EXPECT_EQ(viewAlpha(rows[i]->chapterButton()), 1.0) << "round " << round << " row " << i;
            QTest::mouseClick(rows[i]->chapterButton(), Qt::LeftButton);
            road.env.advance(1);
            ASSERT_NE(reader(), nullptr) << "round " << round << " row " << i;
            // Each row opens the reader at its own chapter index.
            EXPECT_EQ(reader()->currentIndex, i);
            closeReader();
        }
    }
}

TEST(SummaryRoad, ABookThatCannotBeStoredEndsTheSummarisingScreenWithTheErrorPopupInsteadOfWaiting) {
    test::FullDisk::install();
    Road road(false);
    // With the token check off and an auth config stamped at the current virtual time, the road
    // goes straight to creating the book.
    road.backend.setRequireToken(false);
    UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", static_cast<std::int64_t>(road.env.scheduler->now())});
    auto modal = road.openOptions();
    // Held in an optional so reset() can end the failing disk before the library is read back from
    // UserDefaultService.
    std::optional<test::FailingDisk> failing(std::in_place);
    QTest::mouseClick(modal->nextButton(), Qt::LeftButton);

    SummarizingViewController* screen = nullptr;
    ASSERT_TRUE(road.waitFor([&] {
        screen = dynamic_cast<SummarizingViewController*>(ViewController::topMost(road.home.get()));
        return screen && screen->errorPopup()->isVisible();
    }));
    // The screen stopped short of 100 percent when the error appeared.
    EXPECT_LT(screen->currentPercent(), 1.0f);
    // A notice about the person's data: what happened, and under it why, open without a tap.
    road.env.advance(0.5);
    EXPECT_EQ(screen->errorPopup()->subtitleLabel()->text(), "Your change was not saved.");
    EXPECT_TRUE(screen->errorPopup()->errorDetailLabel()->text().contains("A disk error stopped it."))
        << screen->errorPopup()->errorModel()->message;
    test::saveGalleryShot(&road.window, "SummaryRoad-disk-error", QColor());
    // The book that could not be stored is not shown either.
    EXPECT_TRUE(ModelManagerImpl::shared().libraryPublisher.value().empty());
    failing.reset();
    EXPECT_TRUE(UserDefaultService::shared().library().empty());

    // No chapter is summarised for it, and OK closes the screen.
    const auto asked = road.backend.requests("/api/v1/chat").size();
    road.env.advance(5);
    EXPECT_EQ(road.backend.requests("/api/v1/chat").size(), asked);
    QTest::mouseClick(screen->errorPopup()->okButton(), Qt::LeftButton);
    // OK has to dismiss the summarising screen, leaving home with nothing presented.
    ASSERT_TRUE(road.waitFor([&] { return road.home->presentedViewController() == nullptr; }));
}

TEST(SummaryRoad, AHugeErrorDetailIsShownAndLoggedOnlyInPartWithinLittleMemory) {
    struct Case {
        const char* name;
        std::function<ScriptedReply()> reply;
        std::size_t detailBytes;  // 0: over the reply limit, so no detail is read at all
    };
    const std::vector<Case> cases = {
        {"8 MB detail",
         [] {
             std::string body = "{\"detail\":\"";
             // 1,000,000 repeats of 8 bytes give 8,000,000 bytes, the detailBytes and the
             // "(8000000 bytes)" suffix checked below.
             for (int i = 0; i < 1'000'000; ++i) body += "d\u00e9tail ";  // 8 bytes as UTF-8 each
             return ScriptedReply::json(422, body + "\"}");
         },
         8'000'000},
        {"50 MB reply",
         [] {
             ScriptedReply reply = ScriptedReply::json(422, "x");
             // 50u << 20 is 52,428,800 bytes, sent chunked.
             reply.repeatedBodyBytes = 50u << 20;
             reply.chunked = true;
             return reply;
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Road for each case, so neither case sees the other's library, requests or
        // screens.
        Road road(false);
        // Captures console output from before the tap, so every line logged about the reply is
        // checked.
        test::ConsoleCapture console;
        road.backend.setRequireToken(false);
        UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", static_cast<std::int64_t>(road.env.scheduler->now())});
        road.backend.enqueue("/api/v1/chat", c.reply());
        auto modal = road.openOptions();
        // The peak is reset and the resident size noted just before the tap, so the growth covers
        // only the road from the tap onward.
        test::resetPeakMemory();
        const std::size_t before = test::residentMemory();
        QTest::mouseClick(modal->nextButton(), Qt::LeftButton);
        ASSERT_TRUE(road.waitFor([&] { return modal->errorPopup()->isVisible(); }));
        const QString shown = seeDetails(road, *modal->errorPopup());
        // The app's own peak, measured from what this process held before the tap (earlier tests in the
        // same process, the test's backend, which holds and sends its own copies): in a process of its own
        // the whole stays near 100 MB.
        const std::size_t peak = test::peakMemory();
        // Dividing by 1 << 20 (1,048,576) reports mebibytes.
        std::printf("[ peak memory ] %s: %.1f MB, %.1f MB over the %.1f MB before\n", c.name,
                    static_cast<double>(peak) / (1 << 20), static_cast<double>(peak - before) / (1 << 20),
                    static_cast<double>(before) / (1 << 20));
        if (!test::kSanitized) {
            // 64u << 20 is 67,108,864 bytes of growth, checked only when the build is not
            // sanitized.
            EXPECT_LT(test::peakGrowthSince(before), 64u << 20);
        }

        // The popup carries at most 4 KB of the detail, cut between characters, and its full length.
        EXPECT_LE(shown.toUtf8().size(), 4096 + 40);
        if (c.detailBytes) {
            EXPECT_TRUE(shown.startsWith("d\u00e9tail d\u00e9tail")) << shown.left(100).toStdString();
            EXPECT_TRUE(shown.endsWith("\u2026 (8000000 bytes)")) << shown.right(100).toStdString();
            // A cut between characters leaves no half-encoded é, which would show as a replacement
            // character.
            EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter));
        }
        // Every console line carries at most 2 KB of what the server sent.
        std::size_t longest = 0;
        for (const auto& line : console.lines()) longest = std::max(longest, line.size());
        // 2048 bytes of server text plus 200 for each line's own wording.
        EXPECT_LE(longest, 2048u + 200u);
        if (c.detailBytes) {
            const auto lines = console.lines();
            // The logged raw reply must also end with the length suffix rather than the whole 8
            // MB.
            const auto raw = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Raw JSON Response: "); });
            ASSERT_NE(raw, lines.end());
            EXPECT_TRUE(raw->ends_with("\u2026 (8000000 bytes)")) << raw->substr(raw->size() - 100);
        }
        test::saveGalleryShot(&road.window, QString("SummaryRoad-huge-detail-") + (c.detailBytes ? "8MB" : "50MB"), QColor());
    }
}
