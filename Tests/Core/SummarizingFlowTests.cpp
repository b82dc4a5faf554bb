/*
 * Tests the summarizing flow against a local dev backend with scripted replies, on a virtual
 * clock. Each test queues chat and token replies, starts a SummarizingFlow that reports to a
 * RecordingDisplay, and drives time until an ending appears. It then checks the progress values,
 * the requested chapters, token renewals, analytics events and the stored book. The fixture shares
 * global singletons and globals such as currentChatRequest, requestCancelledByUser and
 * lastApiError. Multi-case tests therefore clear backend requests, events and display state
 * between cases. The failing-disk variant installs the full-disk layer before the stores open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <nlohmann/json.hpp>

#include "DevBackend.h"
#include "Io/StoreResult.h"
#include "Network/ChatTransport.h"
#include "Platform/AnalyticsClient.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/FullDisk.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/SummarizingRemoteConfig.h"
#include "Support/Core/TestEnvironment.h"
#include "ViewModels/AccessTokenRenewal.h"
#include "ViewModels/SummarizingFlow.h"

using namespace vireloom;
using nlohmann::json;

namespace {

// Chat requests are counted and their prompts parsed; token requests count renewals, which stay at
// zero while the stored token is young.
constexpr const char* kChat = "/api/v1/chat";
constexpr const char* kToken = "/api/v1/auth/access-token";

// Records what the flow shows, each with the virtual time it happened at.
struct RecordingDisplay : SummarizingDisplay {
    // Must be set before any ending callback runs, since each one dereferences it; SetUp points it
    // at the environment's scheduler.
    VirtualTimeScheduler* clock = nullptr;
    std::vector<float> progress;
    // Each ending's label paired with its virtual time; most tests expect exactly one entry.
    std::vector<std::pair<std::string, double>> ends;
    void setProgress(float percent) override { progress.push_back(percent); }
    void runDidFinish() override { ends.push_back({"finish", clock->now()}); }
    void runDidClose() override { ends.push_back({"close", clock->now()}); }
    void showTokenFailure() override { ends.push_back({"token failure", clock->now()}); }
    void showErrorPopup() override { ends.push_back({"error popup", clock->now()}); }
    void showStoreFailure(const std::string& description) override {
        ends.push_back({"store failure: " + description, clock->now()});
    }
    // Returns an empty string when the run has not ended yet.
    std::string lastEnd() const { return ends.empty() ? "" : ends.back().first; }
};

// The title "Ch <id>" is what requestedChapters later reads back out of each prompt; open chapters
// get empty content.
ChapterModel chapter(const std::string& id, bool done) {
    return test::ChapterBuilder(id).title("Ch " + id).content(done ? "Done " + id : "").done(done);
}

// Summary options are fixed for every book; only the language varies, and one failure case passes
// "xx".
BookModel makeBook(const std::string& id, std::vector<ChapterModel> chapters, const std::string& language = "en") {
    return test::BookBuilder(id)
        .title("Book " + id)
        .language(language)
        .options("detail", "short", "friendly")
        .chapters(std::move(chapters));
}

// Nests the text twice: an inner JSON object holding the text is dumped into the assistant
// message's content string, then the whole chat response is dumped as a 200 body.
ScriptedReply summary(const std::string& text) {
    return ScriptedReply::json(
        200, json{{"choices", {{{"message", {{"role", "assistant"}, {"content", json{{"content", text}}.dump()}}}}}}}.dump());
}
// A 401 whose detail is the string held by AccessTokenRenewal; the refusal test shows one such
// reply leads to exactly one renewal.
ScriptedReply refused() {
    return ScriptedReply::json(401, json{{"detail", AccessTokenRenewal::credentialsError}}.dump());
}

struct SummarizingFlowTest : ::testing::Test {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    DevBackend backend;
    std::shared_ptr<RecordingDisplay> display = std::make_shared<RecordingDisplay>();
    // Replaced on every start(), so it always refers to the latest run.
    std::shared_ptr<SummarizingFlow> flow;

    void SetUp() override {
        // The backend must be running before its base URL is exported for the flow's requests.
        ASSERT_TRUE(backend.start());
        backend.setRequireToken(false);
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        // Aborts the test if the stores cannot open with the summarizing remote config.
        ASSERT_TRUE(test::startStoresWithRemoteConfig(env, test::kSummarizingRemoteConfig));
        display->clock = env.scheduler.get();
        // The guide is off, so start() runs the real networked flow rather than the scripted tour.
        UserDefaultService::shared().setIsShowGuide(false);
        // A young token: only a refusal asks for another.
        UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", 1'700'000'000});
        // These globals outlive a test, so each one is reset here.
        requestCancelledByUser = false;
        lastApiError.reset();
        AnalyticsClient::shared().clearEvents();
    }

    void start(const BookModel& book, bool isNew) {
        // The book goes into the library first; the store-failure test shows that a book missing
        // from the library ends the run with a store failure.
        ModelManagerImpl::shared().addBookToLibrary(book);
        flow = std::make_shared<SummarizingFlow>(display, book, isNew);
        flow->start();
    }
    // Lets replies land and moves virtual time on in small steps until `done`.
    bool drive(const std::function<bool()>& done, double seconds = 10) {
        // Steps of 0.05 s, so the default 10 s allows about 200 settle-and-check rounds; a failed
        // settle gives up at once.
        for (double t = 0; t <= seconds; t += 0.05) {
            if (!env.settle()) return false;
            if (done()) return true;
            env.advance(0.05);
        }
        return done();
    }
    // The chapter title each chat request asked for, in order.
    std::vector<std::string> requestedChapters() {
        std::vector<std::string> out;
        for (const auto& r : backend.requests(kChat)) {
            // Takes the second message's content and the text between its first and last double
            // quote, e.g. a prompt quoting "Ch 2" yields Ch 2.
            const std::string prompt = json::parse(r.body)["messages"][1]["content"];
            const auto open = prompt.find('"'), close = prompt.rfind('"');
            out.push_back(prompt.substr(open + 1, close - open - 1));
        }
        return out;
    }
    std::vector<std::string> events(const std::string& name) {
        std::vector<std::string> out;
        for (const auto& e : AnalyticsClient::shared().events())
            if (e.name == name) out.push_back(AnalyticsClient::jsonLine(e));
        return out;
    }
};

}  // namespace

// Worked numbers: the new book has one done intro and three open chapters, so a start step plus
// three chapters gives four steps of 0.25. The continued book has two open chapters, so its steps
// are 0.5 and 1.0.
TEST_F(SummarizingFlowTest, ProgressMovesInStepsOfOneOverTheOpenChaptersAndTheRunFinishesASecondAfterTheLast) {
    struct Case {
        std::string name;
        bool isNew;
        std::vector<ChapterModel> chapters;
        std::vector<std::string> requested;
        std::vector<float> progress;
    };
    const std::vector<Case> cases = {
        {"new book: a start step, then each chapter", true,
         {chapter("intro", true), chapter("1", false), chapter("2", false), chapter("3", false)},
         {"Ch 1", "Ch 2", "Ch 3"}, {0.25f, 0.5f, 0.75f, 1.0f}},
        {"continued book: only its open chapters", false,
         {chapter("1", true), chapter("2", false), chapter("3", true), chapter("4", false)},
         {"Ch 2", "Ch 4"}, {0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        AnalyticsClient::shared().clearEvents();
        display->progress.clear();
        display->ends.clear();
        // One scripted reply per expected request, consumed in order.
        for (const auto& r : c.requested) backend.enqueue(kChat, summary("Text of " + r));
        // Distinct ids keep the second case's book apart from the first.
        const std::string id = c.isNew ? "nb" : "cb";
        start(makeBook(id, c.chapters), c.isNew);
        ASSERT_TRUE(drive([&] { return !display->ends.empty(); })) << console.text();
        EXPECT_EQ(display->lastEnd(), "finish");
        EXPECT_EQ(display->progress, c.progress);
        EXPECT_FLOAT_EQ(flow->currentPercent(), 1.0f);
        EXPECT_EQ(requestedChapters(), c.requested);
        EXPECT_TRUE(backend.requests(kToken).empty()) << "the stored token is still young";
        EXPECT_EQ(events("api_success").size(), c.requested.size());
        EXPECT_TRUE(events("api_error").empty());
        // Every chapter, including the ones already done, must end up marked done in the library.
        const auto stored = ModelManagerImpl::shared().libraryPublisher.value().findShared(id);
        ASSERT_TRUE(stored);
        for (const auto& ch : stored->chapters) EXPECT_TRUE(ch.isDoneSummarise) << ch.id;
    }
}

// A hanging reply keeps the only request open, so the sole progress value comes from the start
// step: 0.5, since the intro is done and one chapter is open.
TEST_F(SummarizingFlowTest, ANewBookShowsItsStartStepOnlyAfterOnePointTwoSeconds) {
    backend.enqueue(kChat, ScriptedReply::hang());
    start(makeBook("nb", {chapter("intro", true), chapter("1", false)}), true);
    // 0.19 s then 0.01 s crosses the 0.2 s mark at which the first chat request goes out.
    env.advance(0.19);
    EXPECT_TRUE(backend.requests(kChat).empty()) << "nothing is asked before 0.2 s";
    env.advance(0.01);
    ASSERT_TRUE(env.runUntil([&] { return backend.requests(kChat).size() == 1; }));
    // Reaching 1.19 s shows nothing; 1.2 s shows the start step.
    env.advance(0.99);
    EXPECT_TRUE(display->progress.empty());
    env.advance(0.01);
    EXPECT_EQ(display->progress, (std::vector<float>{0.5f}));
    // Cancelling ends the hanging request so the run has an ending before teardown.
    flow->cancel();
    ASSERT_TRUE(env.runUntil([&] { return !display->ends.empty(); }));
}

TEST_F(SummarizingFlowTest, ARefusedTokenIsRenewedOnceAndTheRunRepeatsTheRefusedChapterOnce) {
    // Once: one renewal, the refused chapter again, no error and no "api_error".
    backend.enqueue(kChat, summary("One"));
    // Replies in order: Ch 1 succeeds, Ch 2 is refused, Ch 2 is retried after one renewal, then Ch
    // 3; a continued book has no start step, so progress moves in thirds.
    backend.enqueue(kChat, refused());
    backend.enqueue(kChat, summary("Two"));
    backend.enqueue(kChat, summary("Three"));
    start(makeBook("cb", {chapter("1", false), chapter("2", false), chapter("3", false)}), false);
    ASSERT_TRUE(drive([&] { return !display->ends.empty(); })) << console.text();
    EXPECT_EQ(display->lastEnd(), "finish");
    EXPECT_EQ(requestedChapters(), (std::vector<std::string>{"Ch 1", "Ch 2", "Ch 2", "Ch 3"}));
    EXPECT_EQ(backend.requests(kToken).size(), 1u);
    EXPECT_EQ(display->progress, (std::vector<float>{1.0f / 3, 2.0f / 3, 1.0f}));
    EXPECT_TRUE(events("api_error").empty());

    // Twice in a row: the second refusal ends the run with the error, no second renewal.
    backend.clearRequests();
    display->ends.clear();
    display->progress.clear();
    backend.enqueue(kChat, summary("One"));
    backend.enqueue(kChat, refused());
    backend.enqueue(kChat, refused());
    start(makeBook("cb2", {chapter("1", false), chapter("2", false), chapter("3", false)}), false);
    ASSERT_TRUE(drive([&] { return !display->ends.empty(); })) << console.text();
    EXPECT_EQ(display->lastEnd(), "error popup");
    EXPECT_EQ(requestedChapters(), (std::vector<std::string>{"Ch 1", "Ch 2", "Ch 2"}));
    EXPECT_EQ(backend.requests(kToken).size(), 1u);
    EXPECT_EQ(display->progress, (std::vector<float>{1.0f / 3})) << "the ring does not move back";
    ASSERT_TRUE(lastApiError);
    EXPECT_EQ(lastApiError->statusCode, "401");
    EXPECT_EQ(events("api_error"), (std::vector<std::string>{
        R"({"name":"api_error","parameters":{"value":"get_data","description":"Could not validate credentials","type":401}})"}));
    // Five more seconds prove nothing else follows the popup.
    env.advance(5);
    EXPECT_EQ(display->ends.size(), 1u) << "an error leaves the screen to the user";
}

TEST_F(SummarizingFlowTest, EachFailureEndsTheRunWithItsOwnMessage) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string language;
        std::string end;
        std::string apiError;  // the "api_error" line, empty for none
        size_t chatRequests;
    };
    const std::vector<Case> cases = {
        {"no token can be had", [&] {
             // An expiry of 0 forces a renewal before any chapter, and the 500 from the token
             // endpoint makes it fail, so no chat request is sent.
             UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", 0});  // too old
             backend.enqueue(kToken, ScriptedReply::json(500, "{}"));
         }, "en", "token failure", "", 0},
        {"the backend fails the chapter", [&] { backend.enqueue(kChat, ScriptedReply::json(500, R"({"detail":"Boom"})")); },
         "en", "error popup", R"("type":500)", 1},
        {"the request ends without a summary", [] {}, "xx", "error popup",
         R"({"name":"api_error","parameters":{"value":"get_data","description":"Something went wrong. Please try again!","type":-1}})", 0},
    };
    // Gives each case a fresh book id: b1, b2, b3.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        AnalyticsClient::shared().clearEvents();
        display->ends.clear();
        display->progress.clear();
        c.arrange();
        start(makeBook("b" + std::to_string(++n), {chapter("1", false), chapter("2", false)}, c.language), false);
        // Waits at most 3 s for an ending, then 3 s more to confirm that no second ending follows.
        ASSERT_TRUE(drive([&] { return !display->ends.empty(); }, 3)) << console.text();
        env.advance(3);
        ASSERT_EQ(display->ends.size(), 1u);
        EXPECT_EQ(display->lastEnd(), c.end);
        EXPECT_EQ(backend.requests(kChat).size(), c.chatRequests);
        // No progress: each failure comes before any chapter completes, and continued books have
        // no start step.
        EXPECT_TRUE(display->progress.empty());
        const auto errors = events("api_error");
        // The token case checks only that lastApiError is set and skips the api_error events.
        if (c.end == "token failure") {
            EXPECT_TRUE(lastApiError.has_value());
            continue;
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.apiError), std::string::npos) << errors[0];
    }
}

// A new book closes at the moment of cancel; a continued book closes 1 s later, and neither shows
// an error or a finish.
TEST_F(SummarizingFlowTest, CancelStopsTheRequestInFlightQuietlyAndClosesAfterTheBooksDelay) {
    struct Case {
        bool isNew;
        double closesAfter;
    };
    for (const Case c : {Case{true, 0.0}, Case{false, 1.0}}) {
        SCOPED_TRACE(c.isNew ? "new book" : "continued book");
        display->ends.clear();
        AnalyticsClient::shared().clearEvents();
        backend.enqueue(kChat, ScriptedReply::hang());
        start(makeBook(c.isNew ? "nb" : "cb", {chapter("intro", true), chapter("1", false), chapter("2", false)}), c.isNew);
        // Advances 0.05 s per check until a chat request is in flight.
        ASSERT_TRUE(env.runUntil([&] {
            env.advance(0.05);
            return !currentChatRequest.empty();
        }));
        const double at = env.scheduler->now();
        flow->cancel();
        EXPECT_TRUE(currentChatRequest.empty());
        EXPECT_FALSE(flow->isActive());
        // requestCancelledByUser is lowered only once the cancelled request's error has come back.
        ASSERT_TRUE(env.runUntil([&] { return !requestCancelledByUser; })) << "the cancelled request's error lowered it";
        if (c.closesAfter > 0) {
            // For the continued book, 0.95 s after cancel nothing has closed yet.
            env.advance(c.closesAfter - 0.05);
            EXPECT_TRUE(display->ends.empty());
        }
        env.advance(0.05);
        ASSERT_EQ(display->ends.size(), 1u);
        EXPECT_EQ(display->ends[0].first, "close");
        // For the new book the close is stamped at the cancel time itself, giving 0.0; for the
        // continued book it is 1.0.
        EXPECT_NEAR(display->ends[0].second - at, c.closesAfter, 1e-9);
        env.advance(3);
        ASSERT_TRUE(env.settle());
        EXPECT_EQ(display->ends.size(), 1u) << "no error popup and no finish after a cancel";
        EXPECT_TRUE(currentChatRequest.empty()) << "no next chapter";
        EXPECT_TRUE(events("api_success").empty());
    }
}

// Builds the flow without start(), so the book never enters the library. The script shows 0.5 at 1
// s, 1.0 at 2 s and finish at 3 s without any network request.
TEST_F(SummarizingFlowTest, TheToursScriptedRunAsksNothingAndCannotBeLeft) {
    UserDefaultService::shared().setIsShowGuide(true);
    flow = std::make_shared<SummarizingFlow>(display, makeBook("tour", {chapter("1", true)}), true);
    EXPECT_FALSE(flow->canClose());
    flow->startGuideScript();
    env.advance(0.99);
    EXPECT_TRUE(display->progress.empty());
    env.advance(0.01);
    EXPECT_EQ(display->progress, (std::vector<float>{0.5f}));
    env.advance(1);
    EXPECT_EQ(display->progress, (std::vector<float>{0.5f, 1.0f}));
    env.advance(0.99);
    EXPECT_TRUE(display->ends.empty());
    env.advance(0.01);
    EXPECT_EQ(display->lastEnd(), "finish");
    EXPECT_TRUE(backend.requests(kChat).empty());
    EXPECT_TRUE(backend.requests(kToken).empty());
    UserDefaultService::shared().setIsShowGuide(false);
    // Once the guide flag is cleared, canClose returns true.
    EXPECT_TRUE(flow->canClose());
}

TEST_F(SummarizingFlowTest, ABookThatCannotBeStoredEndsTheRunWithThatErrorAndNothingElse) {
    // The descriptions of the two error kinds the store failures are expected to show.
    const std::string noRoom = StoreError{StoreError::Kind::diskFull, {}}.description();
    const std::string lost = StoreError{StoreError::Kind::io, {}}.description();
    // Its write fails while a chapter is on its way: the request stops quietly.
    backend.enqueue(kChat, ScriptedReply::hang());
    // The intro is done but isNew is false, so this runs as a continued book with two open
    // chapters.
    start(makeBook("nb", {chapter("intro", true), chapter("1", false), chapter("2", false)}), false);
    // On its way means at the backend: a request still travelling when it is cancelled could arrive
    // after the backend's log is cleared below.
    ASSERT_TRUE(env.runUntil([&] { return !currentChatRequest.empty() && backend.requests(kChat).size() == 1; }));
    // A failure for another book's id is ignored.
    ModelManagerImpl::shared().bookWriteFailedPublisher.accept({"other", StoreError{}});
    EXPECT_TRUE(display->ends.empty()) << "another book's failure is not this run's";
    // The first failure for this book cancels the request and shows the disk-full text; the second
    // failure adds no further ending.
    ModelManagerImpl::shared().bookWriteFailedPublisher.accept({"nb", StoreError{StoreError::Kind::diskFull, {}}});
    ModelManagerImpl::shared().bookWriteFailedPublisher.accept({"nb", StoreError{}});
    EXPECT_TRUE(currentChatRequest.empty());
    EXPECT_FALSE(flow->isActive());
    env.advance(3);
    ASSERT_TRUE(env.settle()) << "the cancelled request has ended";
    ASSERT_EQ(display->ends.size(), 1u);
    EXPECT_EQ(display->ends[0].first, "store failure: " + noRoom);
    EXPECT_TRUE(events("api_error").empty());

    // A book that is not in the library when the run begins has nowhere to keep its summaries.
    display->ends.clear();
    backend.clearRequests();
    // "gone" never enters the library, so after 1 s the run shows the io error text and sends no
    // chat request.
    flow = std::make_shared<SummarizingFlow>(display, makeBook("gone", {chapter("1", false)}), false);
    flow->start();
    env.advance(1);
    ASSERT_EQ(display->ends.size(), 1u);
    EXPECT_EQ(display->ends[0].first, "store failure: " + lost);
    EXPECT_TRUE(backend.requests(kChat).empty());
}

namespace {

// The same world on a disk that fails when the test says so: SQLite's files go through the
// full-disk layer from before the stores are opened.
struct SummarizingOnAFailingDiskTest : SummarizingFlowTest {
    void SetUp() override {
        // Installed before the base SetUp so the stores open on the failing layer.
        test::FullDisk::install();
        SummarizingFlowTest::SetUp();
    }
};

// Runs `then` on the main thread when the ring first reaches `progressSteps` steps.
struct SteppingDisplay : RecordingDisplay {
    // The number of progress values at which `then` fires; with 0 it never fires, because the
    // count is at least 1 after a push.
    std::size_t at = 0;
    std::function<void()> then;
    void setProgress(float percent) override {
        RecordingDisplay::setProgress(percent);
        // exchange clears `then` before calling it, so it runs once even if it triggers further
        // progress.
        if (then && progress.size() == at) std::exchange(then, nullptr)();
    }
};

}  // namespace

TEST_F(SummarizingOnAFailingDiskTest, ALastChapterThatCannotBeStoredEndsTheRunWithThatErrorAndIsNeverShownSummarised) {
    struct Case {
        std::string name;
        bool isNew;
        std::vector<ChapterModel> chapters;
        // With 1, the disk starts failing after the first chapter's progress; with 0, before the
        // run.
        std::size_t failingAfterSteps;  // 0: failing before the run begins
        std::vector<std::string> storedDone;  // chapters summarised in memory and in the store afterwards
    };
    const std::vector<Case> cases = {
        {"continued book, the second of two", false, {chapter("1", false), chapter("2", false)}, 1, {"1"}},
        {"continued book, its only open chapter", false, {chapter("1", true), chapter("2", false)}, 0, {"1"}},
        {"new book, its only chapter", true, {chapter("intro", true), chapter("1", false)}, 0, {"intro"}},
    };
    const std::string lost = StoreError{StoreError::Kind::io, {}}.description();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The disk fails while this holds a value; it is reset before the final flush so that the
        // flush succeeds and the store can be read back.
        std::optional<test::FailingDisk> failing;
        auto stepping = std::make_shared<SteppingDisplay>();
        stepping->clock = env.scheduler.get();
        stepping->at = c.failingAfterSteps;
        stepping->then = [&] { failing.emplace(); };
        for (const auto& ch : c.chapters)
            if (!ch.isDoneSummarise) backend.enqueue(kChat, summary("Text of " + ch.id));
        const std::string id = "b" + std::to_string(++n);
        ModelManagerImpl::shared().addBookToLibrary(makeBook(id, c.chapters));
        // Flushing before the failure starts puts the book's row on disk.
        UserDefaultService::shared().flushLibraryWrites();
        if (c.failingAfterSteps == 0) failing.emplace();
        // Built directly rather than through start() so that the stepping display receives the
        // callbacks.
        flow = std::make_shared<SummarizingFlow>(stepping, makeBook(id, c.chapters), c.isNew);
        flow->start();
        ASSERT_TRUE(drive([&] { return !stepping->ends.empty(); })) << console.text();
        env.advance(3);
        ASSERT_TRUE(env.settle());
        ASSERT_EQ(stepping->ends.size(), 1u) << "the run does not finish after its error";
        EXPECT_EQ(stepping->ends[0].first, "store failure: " + lost);
        EXPECT_FALSE(flow->isActive());
        EXPECT_TRUE(events("api_error").empty());

        // Lists done chapter ids in book order, used for both the in-memory and the stored copy.
        const auto doneIds = [](const BookModel& book) {
            std::vector<std::string> ids;
            for (const auto& ch : book.chapters)
                if (ch.isDoneSummarise) ids.push_back(ch.id);
            return ids;
        };
        // The library's in-memory copy must not show the failed chapter as done.
        const auto shown = ModelManagerImpl::shared().libraryPublisher.value().findShared(id);
        ASSERT_TRUE(shown);
        EXPECT_EQ(doneIds(*shown), c.storedDone) << "in memory";
        EXPECT_FALSE(shown->isDoneSummarise) << "in memory";
        failing.reset();
        // With the disk working again, the flush and the read show what was actually kept.
        UserDefaultService::shared().flushLibraryWrites();
        const auto stored = UserDefaultService::shared().library();
        const auto row = std::find_if(stored.begin(), stored.end(), [&](const BookModel& b) { return b.id == id; });
        ASSERT_NE(row, stored.end());
        EXPECT_EQ(doneIds(*row), c.storedDone) << "in the store";
        EXPECT_FALSE(row->isDoneSummarise) << "in the store";
    }
}
