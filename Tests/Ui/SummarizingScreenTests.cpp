/*
 * Exercises the summarising screen end to end against a local scripted backend, checking the
 * ring's percent steps, the chat prompts sent, the stored book, analytics events, popups and where
 * the screen goes when it ends. The fixture starts the backend, points the API base URL at it,
 * loads the stores with a remote config, stores a token and shows a window whose navigation is
 * rooted at an Opener. open() adds the book to the library and presents the screen, passing the
 * Opener as delegate only for continued books. drive() then steps virtual time while note()
 * records each new ring text, so a test can assert the whole sequence of values at once.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Components/Header/ScreenHeader.h"
#include "Components/Others/CustomCircularProgressView.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/NotificationPopup.h"
#include "Desktop/DesktopOpener.h"
#include "Desktop/MailComposer.h"
#include "DevBackend.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Network/ChatTransport.h"
#include "Platform/AnalyticsClient.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/SummarizingRemoteConfig.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/ScaledChild.h"
#include "Support/Ui/WindowPixels.h"
#include "Components/Others/CoverTextColor.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Detail/ReadDetailView.h"
#include "Views/Summarize/SummarizingDelegate.h"
#include "Views/Summarize/SummarizingViewController.h"
#include "Views/Summarize/WyLoadingLabel.h"

using namespace vireloom;
using nlohmann::json;

namespace {

// Plays the part of whoever opens the summarising screen: Home or Search for a new book (no
// delegate), the reader or the overview page for a continued one (the delegate).
class Opener : public BaseViewController, public SummarizingDelegate {
public:
    // Counts summarizingDidFinish calls; tests that reuse the fixture reset it by hand.
    int finished = 0;
    // Every (description, code) pair handed to openSupportMail, in call order.
    std::vector<std::pair<QString, QString>> mails;
    void summarizingDidFinish() override { ++finished; }
    void openSupportMail(const QString& description, const QString& code) override { mails.push_back({description, code}); }
};

// A done chapter gets content "Done <id>" and an open one gets empty content; the title "Ch <id>"
// is what prompt() expects to find in the chat request.
ChapterModel chapter(const std::string& id, bool done) {
    return test::ChapterBuilder(id).title("Ch " + id).content(done ? "Done " + id : "").done(done);
}

// Language defaults to "en"; one test passes "xx" so that the chapter request cannot be built.
BookModel makeBook(const std::string& id, std::vector<ChapterModel> chapters, const std::string& language = "en") {
    return test::BookBuilder(id)
        .title("Book " + id)
        .author("Author")
        .language(language)
        .options("detail", "short", "friendly")
        .lastRead(1)
        .chapters(std::move(chapters));
}

// Wraps a summary in a chat-completion reply: the summary object is serialised to a string and
// placed in choices[0].message.content.
std::string envelope(const json& content) {
    return json{{"choices", {{{"message", {{"role", "assistant"}, {"content", content.dump()}}}}}}}.dump();
}

// A well-formed detail summary, answered a little later (in real time) so that the test sees every
// step of the ring on its own.
ScriptedReply summary(const std::string& text, double delay = 0.15) {
    ScriptedReply r = ScriptedReply::json(200, envelope({{"content", text}}));
    r.delay = delay;
    return r;
}

// The tests expect this detail text as the error message and 401 as its code.
ScriptedReply credentialsRejected() {
    return ScriptedReply::json(401, json{{"detail", "Could not validate credentials"}}.dump());
}

struct SummarizingFixture : ::testing::Test {
    test::ScreenWidth width{393};
    test::TestEnvironment env;
    DevBackend backend;
    DesktopOpener::Recorder opened;
    Window window;
    // Members are initialised in declaration order, so opener already exists when nav is built
    // around it on the next line.
    std::shared_ptr<Opener> opener = std::make_shared<Opener>();
    std::shared_ptr<NavigationController> nav = std::make_shared<NavigationController>(opener);
    std::shared_ptr<SummarizingViewController> screen;
    std::vector<QString> percents;  // each new text of the ring, in order

    void SetUp() override {
        qputenv("VIRELOOM_MAIL_AVAILABLE", "1");
        ASSERT_TRUE(backend.start());
        backend.setRequireToken(false);
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        ASSERT_TRUE(test::startStoresWithRemoteConfig(env, test::kSummarizingRemoteConfig));
        UserDefaultService::shared().setIsShowGuide(false);
        // A stored token that the first test expects to be reused without a renewal request; the
        // guided-tour test replaces it with timestamp 0 to force one.
        UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", 1'700'000'000});
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        env.advance(1);
        // Cleared after setup, so event counts in each test cover only the summarising run.
        AnalyticsClient::shared().clearEvents();
    }
    void TearDown() override {
        backend.stop();
        qunsetenv("VIRELOOM_MAIL_AVAILABLE");
    }

    void open(const BookModel& book, bool isNew) {
        ModelManagerImpl::shared().addBookToLibrary(book);
        std::weak_ptr<SummarizingDelegate> delegate;
        // A new book keeps an empty delegate, which is why finished stays 0 and a new book's
        // opener writes the mail itself.
        if (!isNew) delegate = opener;
        screen = SummarizingViewController::make(book, isNew, delegate);
        opener->present(screen, true);
    }

    // Records only changes, so seeing "0%", "0%", "25%" across three calls leaves "0%", "25%" in
    // percents.
    void note() {
        if (!screen || !screen->processProgress()) return;
        const QString text = screen->processProgress()->percentLabel()->text();
        if (percents.empty() || percents.back() != text) percents.push_back(text);
    }
    // No chat request and no token request is waiting for its reply.
    bool networkIdle() {
        // A token request is pending while get_token api_request events outnumber its api_success
        // plus api_error events.
        int tokenRequests = 0, tokenOutcomes = 0;
        for (const auto& e : AnalyticsClient::shared().events()) {
            const bool token = AnalyticsClient::jsonLine(e).find("\"get_token\"") != std::string::npos;
            if (token && e.name == "api_request") ++tokenRequests;
            if (token && (e.name == "api_success" || e.name == "api_error")) ++tokenOutcomes;
        }
        return currentChatRequest.empty() && tokenRequests == tokenOutcomes;
    }
    // Runs virtual time in 50 ms steps; before each step the replies in flight (if any) arrive, a
    // request being made off the main thread is ready to send, and the library writes queued (a
    // summary counts once stored) are committed.
    bool drive(const std::function<bool()>& done, double seconds = 20) {
        // With the default 20 s this is about 401 steps of 50 ms; if done() never holds, drive
        // returns false and the test's ASSERT fails.
        for (double t = 0; t <= seconds; t += 0.05) {
            // Lets real time pass until the replies in flight have arrived or the goal is met,
            // noting ring changes as they happen.
            env.runUntil([&] {
                note();
                return networkIdle() || done();
            });
            env.drainQueues();
            UserDefaultService::shared().flushLibraryWrites();
            note();
            // Checked after the flush, so a summary stored in this step already counts towards
            // done().
            if (done()) return true;
            env.advance(0.05);
        }
        return false;
    }
    std::vector<std::string> requestedChapters() {
        std::vector<std::string> out;
        for (const auto& r : backend.requests("/api/v1/chat"))
            out.push_back(json::parse(r.body)["messages"][1]["content"].get<std::string>());
        return out;
    }
    std::vector<AnalyticsEvent> events(const std::string& name) {
        std::vector<AnalyticsEvent> out;
        for (auto& e : AnalyticsClient::shared().events())
            if (e.name == name) out.push_back(e);
        return out;
    }
    bool errorPopupShown() { return screen->errorPopup()->isVisible(); }
    bool noticeShown() { return screen->notiPopup()->isVisible(); }
    // For chapter "2" this gives Summarize "Ch 2" in detail.
    static std::string prompt(const std::string& chapterId) { return "Summarize \"Ch " + chapterId + "\" in detail"; }
    std::optional<BookModel> stored(const std::string& id) {
        for (const auto& b : ModelManagerImpl::shared().libraryPublisher.value())
            if (b.id == id) return b;
        return std::nullopt;
    }
};

}  // namespace

// The intro is done, so only chapters 1 to 3 are requested; a start step plus three chapters makes
// four equal steps of 25%.
TEST_F(SummarizingFixture, ANewBookSummarisesItsOpenChaptersInOrderThenOpensTheReader) {
    // The first chapter takes a while (in real time), so that the start step lands before it.
    backend.enqueue("/api/v1/chat", summary("First", 0.5));
    backend.enqueue("/api/v1/chat", summary("Second"));
    backend.enqueue("/api/v1/chat", summary("Third"));
    open(makeBook("nb", {chapter("intro", true), chapter("1", false), chapter("2", false), chapter("3", false)}), true);
    env.advance(0);
    EXPECT_EQ(screen->screenHeader()->titleLabel()->text(), "Summarizing");
    EXPECT_EQ(screen->processSubTitleLabel()->text(), "it could take up to 3 minutes,\nplease don't close or switch the app.");
    for (QLabel* label : std::initializer_list<QLabel*>{screen->processTitleLabel(), screen->processSubTitleLabel()})
        EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText), colorCream()), 4.5)
            << label->text().toStdString();
    EXPECT_TRUE(screen->processTitleLabel()->isAnimating());
    // Advancing to 1.19 s and then 1.20 s pins the start step to exactly 1.2 s.
    env.advance(1.19);
    note();
    EXPECT_EQ(screen->processProgress()->percentLabel()->text(), "0%");
    env.advance(0.01);
    note();
    EXPECT_EQ(screen->processProgress()->percentLabel()->text(), "25%") << "the start step, 0.2 s + 1.0 s in";
    env.advance(0.3);
    test::saveGalleryShot(&window, "Summarizing-midRun", colorCream());

    ASSERT_TRUE(drive([&] { return percents.size() >= 5 && percents.back() == "100%"; }));
    // Three replies, one per chapter, move the ring from 25% to 100% after the start step.
    EXPECT_EQ(percents, (std::vector<QString>{"0%", "25%", "50%", "75%", "100%"}));
    EXPECT_EQ(requestedChapters(), (std::vector<std::string>{prompt("1"), prompt("2"), prompt("3")}));
    EXPECT_TRUE(backend.requests("/api/v1/auth/access-token").empty()) << "the stored token is still young";

    // The title stops with the ring's last animation; 1.0 s after the last chapter is stored the screen
    // leaves. "100%" is seen at the end of the 50 ms step in which the store answered, so the second
    // counts from up to one step before it.
    env.advance(0.3);
    EXPECT_FALSE(screen->processTitleLabel()->isAnimating());
    EXPECT_EQ(screen->processTitleLabel()->text(), "Processing...");
    // 0.3 + 0.6 = 0.9 s is still short of the 1.0 s wait; the next 0.101 s crosses it.
    env.advance(0.6);
    EXPECT_FALSE(screen->isBeingDismissed());
    env.advance(0.101);
    EXPECT_TRUE(screen->isBeingDismissed());
    env.advance(2);
    // After the dismissal the opener presents a navigation controller holding the reader.
    auto* readerNav = dynamic_cast<NavigationController*>(opener->presentedViewController());
    ASSERT_NE(readerNav, nullptr);
    EXPECT_EQ(readerNav->modalPresentationStyle(), ModalPresentationStyle::overFullScreen);
    auto* reader = dynamic_cast<DetailViewController*>(readerNav->topViewController());
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->isReadMode);
    EXPECT_FALSE(reader->isCover);
    // Index 1 is chapter "1", the first chapter requested, since the intro sits at index 0.
    EXPECT_EQ(reader->currentIndex, 1);
    ASSERT_NE(reader->readDetailView()->pageAt(1), nullptr);
    EXPECT_EQ(reader->readDetailView()->pageAt(1)->chapterTitleLabel()->text(), "Ch 1");
    // A new book has no delegate, so nothing tells the opener the run finished.
    EXPECT_EQ(opener->finished, 0);

    // Every chapter is stored with its text, and the book is done.
    auto book = stored("nb");
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->isDoneSummarise);
    for (const auto& c : book->chapters) {
        EXPECT_TRUE(c.isDoneSummarise) << c.id;
        EXPECT_FALSE(c.content.empty()) << c.id;
    }
    // One success per requested chapter.
    EXPECT_EQ(events("api_success").size(), 3u);
    EXPECT_TRUE(events("api_error").empty());
}

// Frame by frame, as the finished screen slides away, the rows above it show the screen that opened it,
// never its header left behind, at 1, 1.5 and 2 device pixels to a point.
TEST_F(SummarizingFixture, ItsSlideAwayLeavesNothingOfItBehind) {
    test::expectPassesAtLargerScales();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Screen images are compared in device pixels, so every point value below is scaled by this
    // ratio.
    const double ratio = window.devicePixelRatioF();
    // Taken before the summarising screen opens, as the reference for what the rows above it must
    // show.
    const QImage openerShown = test::shownPixels(window);
    // Height of the top safe area in device pixels, rounded up; rows above it are left out of the
    // comparison.
    const int bar = static_cast<int>(std::ceil(window.safeAreaRect().top() * ratio));
    backend.enqueue("/api/v1/chat", summary("First"));
    open(makeBook("nb", {chapter("intro", true), chapter("1", false)}), true);
    env.advance(1);
    ASSERT_TRUE(drive([&] { return !percents.empty() && percents.back() == "100%"; }));
    AnimatedValue::setFramesEnabled(true);
    // Waits up to 300 frames (5 s at 60 per second) for the dismissal to begin.
    for (int step = 0; step < 300 && !screen->isBeingDismissed(); ++step) env.advance(1.0 / 60);
    ASSERT_TRUE(screen->isBeingDismissed());
    QWidget* view = screen->view();
    int frames = 0;
    // Checks at most 60 frames and stops at the first failure, so one bad frame does not flood the
    // output.
    for (; frames < 60 && screen->isBeingDismissed() && !::testing::Test::HasFailure(); ++frames) {
        const QImage shown = test::shownPixels(window);
        // The sliding screen's top edge in device pixels, rounded down and clamped to the image
        // height below.
        const int top = static_cast<int>(std::floor(view->mapTo(&window, QPoint()).y() * ratio));
        EXPECT_EQ(test::firstRowApart(shown, openerShown, std::min(top, shown.height()), bar), -1)
            << "frame " << frames << ", the screen's top at " << top;
        env.advance(1.0 / 60);
    }
    // More than five frames shows the slide was actually followed rather than ending at once.
    EXPECT_GT(frames, 5);
    // Turns off again the frames enabled above.
    AnimatedValue::setFramesEnabled(false);
}

TEST_F(SummarizingFixture, AContinuedBookRequestsOnlyItsOpenChaptersAndTellsItsOpener) {
    backend.enqueue("/api/v1/chat", summary("Two"));
    backend.enqueue("/api/v1/chat", summary("Four"));
    // Chapters 2 and 4 are open, so the ring moves in two steps of 50% with no start step: 0%,
    // 50%, 100%.
    open(makeBook("cb", {chapter("1", true), chapter("2", false), chapter("3", true), chapter("4", false),
                         chapter("5", true)}),
         false);
    ASSERT_TRUE(drive([&] { return opener->finished > 0; }));
    EXPECT_EQ(percents, (std::vector<QString>{"0%", "50%", "100%"}));
    EXPECT_EQ(requestedChapters(), (std::vector<std::string>{prompt("2"), prompt("4")}));
    EXPECT_EQ(opener->finished, 1);
    env.advance(2);
    // A continued book closes back to its opener without presenting a reader.
    EXPECT_EQ(opener->presentedViewController(), nullptr) << "closed, and no reader opened";
}

TEST_F(SummarizingFixture, ARejectedTokenIsRenewedOnceAndASecondRejectionEndsTheRun) {
    // Once: one renewal, chapter 2 again, no popup, no "api_error".
    backend.enqueue("/api/v1/chat", summary("One"));
    // The second chat reply is a 401: one renewal follows, chapter 2 is sent again and the run
    // carries on.
    backend.enqueue("/api/v1/chat", credentialsRejected());
    backend.enqueue("/api/v1/chat", summary("Two"));
    backend.enqueue("/api/v1/chat", summary("Three"));
    open(makeBook("cb", {chapter("1", false), chapter("2", false), chapter("3", false)}), false);
    ASSERT_TRUE(drive([&] { return opener->finished > 0; }));
    EXPECT_EQ(requestedChapters(), (std::vector<std::string>{prompt("1"), prompt("2"), prompt("2"), prompt("3")}));
    EXPECT_EQ(backend.requests("/api/v1/auth/access-token").size(), 1u);
    // The retry is not a step of its own; three chapters give 100/3 ≈ 33% and 200/3 ≈ 67%.
    EXPECT_EQ(percents, (std::vector<QString>{"0%", "33%", "67%", "100%"}));
    EXPECT_TRUE(events("api_error").empty());
    EXPECT_FALSE(errorPopupShown());
}

TEST_F(SummarizingFixture, TwoRejectionsInARowShowTheErrorAndSendEmailGoesToTheDelegate) {
    backend.enqueue("/api/v1/chat", summary("One"));
    backend.enqueue("/api/v1/chat", credentialsRejected());
    // A second 401 right after the renewal stops the run at chapter 2.
    backend.enqueue("/api/v1/chat", credentialsRejected());
    open(makeBook("cb", {chapter("1", false), chapter("2", false), chapter("3", false)}), false);
    ASSERT_TRUE(drive([&] { return errorPopupShown(); }));
    env.advance(1);
    test::saveGalleryShot(&window, "Summarizing-errorPopup", colorCream());
    EXPECT_EQ(requestedChapters(), (std::vector<std::string>{prompt("1"), prompt("2"), prompt("2")}));
    // lastApiError holds the code as a string and the server's detail as the message.
    ASSERT_TRUE(lastApiError);
    EXPECT_EQ(lastApiError->statusCode, "401");
    EXPECT_EQ(lastApiError->message, "Could not validate credentials");
    auto errors = events("api_error");
    ASSERT_EQ(errors.size(), 1u);
    // The analytics payload carries the same detail and the status as its type.
    EXPECT_EQ(AnalyticsClient::jsonLine(errors[0]),
              R"({"name":"api_error","parameters":{"value":"get_data","description":"Could not validate credentials","type":401}})");
    EXPECT_EQ(percents.back(), "33%") << "the ring does not move back";

    // With a delegate, contact-us passes the error to it, dismisses the screen and clears
    // lastApiError.
    screen->errorPopup()->contactUsButton()->click();
    env.advance(1);
    EXPECT_EQ(opener->mails, (std::vector<std::pair<QString, QString>>{{"Could not validate credentials", "401"}}));
    EXPECT_EQ(opener->presentedViewController(), nullptr);
    EXPECT_EQ(opener->finished, 0);
    EXPECT_FALSE(lastApiError);
}

TEST_F(SummarizingFixture, ARequestThatEndsWithoutASummaryEndsTheRunAndANewBooksOpenerWritesTheMail) {
    // No language entry for "xx": the chapter request completes without a value.
    open(makeBook("nb", {chapter("intro", true), chapter("1", false)}, "xx"), true);
    // A 3 s limit is enough, since no network reply is waited for.
    ASSERT_TRUE(drive([&] { return errorPopupShown(); }, 3));
    EXPECT_TRUE(backend.requests("/api/v1/chat").empty());
    ASSERT_TRUE(lastApiError);
    EXPECT_EQ(lastApiError->statusCode, "-1");
    EXPECT_EQ(lastApiError->message, "Something went wrong. Please try again!");
    ASSERT_EQ(events("api_error").size(), 1u);

    screen->errorPopup()->contactUsButton()->click();
    env.advance(1);
    // Without a delegate, the opener presents the mail composer itself.
    auto* mail = dynamic_cast<MailComposer*>(opener->presentedViewController());
    ASSERT_NE(mail, nullptr) << "the screen under the summarising one writes the mail";
    EXPECT_TRUE(mail->messageBody().endsWith("Error code: -1\nError decription: Something went wrong. Please try again!"));
}

TEST_F(SummarizingFixture, CloseAsksFirstAndOkCancelsTheRequestInFlightWithoutAnError) {
    // closesAfter is 0 for a new book, dismissed at OK, and 1.0 s for a continued one, whose
    // delegate is told once.
    struct Case {
        bool isNew;
        double closesAfter;  // seconds from OK
        int delegateTold;
    };
    // Both cases run in one fixture, so finished is reset and each case opens its own book id.
    for (const Case c : {Case{true, 0.0, 0}, Case{false, 1.0, 1}}) {
        SCOPED_TRACE(c.isNew ? "new book" : "continued book");
        opener->finished = 0;
        // A reply that never comes keeps the chat request in flight, so OK has something to
        // cancel.
        backend.enqueue("/api/v1/chat", ScriptedReply::hang());
        open(makeBook(c.isNew ? "nb" : "cb", {chapter("intro", true), chapter("1", false)}), c.isNew);
        // Steps 50 ms at a time until the chapter request has been sent.
        ASSERT_TRUE(env.runUntil([&] {
            env.advance(0.05);
            return !currentChatRequest.empty();
        }));
        screen->screenHeader()->closeButton()->click();
        // Gives the confirmation popup time to appear.
        env.advance(0.7);
        ASSERT_TRUE(noticeShown());
        EXPECT_EQ(screen->notiPopup()->subtitleLabel()->text(), "Your book is summarizing, do you want to cancel it?");
        if (c.isNew) test::saveGalleryShot(&window, "Summarizing-cancelPopup", colorCream());

        screen->notiPopup()->acceptButton()->click();
        // OK cancels the request at once, before any time passes.
        EXPECT_TRUE(currentChatRequest.empty());
        // For 1.0 s this checks at 0.95 s (not yet dismissed) and then at 1.001 s; for 0 both
        // checks come right after OK.
        env.advance(c.closesAfter > 0 ? c.closesAfter - 0.05 : 0);
        EXPECT_EQ(screen->isBeingDismissed(), c.closesAfter == 0);
        env.advance(0.051);
        EXPECT_TRUE(screen->isBeingDismissed());
        EXPECT_FALSE(errorPopupShown());
        // requestCancelledByUser must be back to false once the cancelled request's error has come
        // through.
        EXPECT_FALSE(requestCancelledByUser) << "the cancelled request's error lowered it";
        env.advance(2);
        EXPECT_EQ(opener->presentedViewController(), nullptr) << "no reader";
        EXPECT_EQ(opener->finished, c.delegateTold);
    }
}

TEST_F(SummarizingFixture, CloseDoesNothingDuringTheGuidedTourAndATokenFailureShowsTheNotice) {
    UserDefaultService::shared().setIsShowGuide(true);
    // Timestamp 0 makes the stored token old enough that a renewal is requested before any chat
    // request.
    UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", 0});  // too old: a new one is needed
    // A failing token request shows the generic notice, not the error popup.
    backend.enqueue("/api/v1/auth/access-token", ScriptedReply::json(500, "{}"));
    open(makeBook("cb", {chapter("1", false)}), false);
    ASSERT_TRUE(drive([&] { return noticeShown(); }, 3));
    EXPECT_EQ(screen->notiPopup()->subtitleLabel()->text(), "Something went wrong.\nPlease try again!");
    EXPECT_TRUE(backend.requests("/api/v1/chat").empty());
    env.advance(1);
    test::saveGalleryShot(&window, "Summarizing-tokenFailure", colorCream());

    // The notice's background only hides it; close then does nothing while the tour runs.
    screen->notiPopup()->opacityButton()->click();
    env.advance(0.5);
    EXPECT_FALSE(noticeShown());
    // While the guided tour is on, close neither asks nor dismisses.
    screen->screenHeader()->closeButton()->click();
    env.advance(1);
    EXPECT_FALSE(noticeShown());
    EXPECT_FALSE(screen->isBeingDismissed());
}
