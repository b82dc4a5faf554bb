/*
 * Tests the chat transport against a local backend on 127.0.0.1. The fixture starts that backend,
 * points VIRELOOM_API_BASE_URL at it, loads the bundled remote configuration and stores a device
 * id and token. Each test scripts replies with enqueue, sends through send(), and drives the main
 * queue with wait, waitForRequests or settle until the completion has run. Gates, held queues and
 * hanging replies hold a request at one step: while it is made, while its body is read, or while
 * it waits for a reply. This lets a cancel, a timeout or a second request land at that moment.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <nlohmann/json.hpp>

#include "DevBackend.h"
#include "Io/Bundle.h"
#include "Io/HttpClient.h"
#include "Io/HttpError.h"
#include "Models/BookLanguageModel.h"
#include "Models/ResponseBookSearchModel.h"
#include "Models/ResponseSumChapterModel.h"
#include "Models/ResponseSumDetaikChapterModel.h"
#include "Network/ChatTransport.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Rx/SharedSchedulers.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/HeldQueue.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;
using nlohmann::json;

namespace {

// What one completion delivered. calls counts completions so a test can demand exactly one, and
// onMain is ANDed over every call, so a single completion off the main thread leaves it false.
template <class T>
struct Outcome {
    std::optional<T> record;
    std::optional<AppError> error;
    int calls = 0;
    bool onMain = true;
    bool cancelledFlag = false;  // requestCancelledByUser as the completion saw it
};

// Puts content, itself JSON text, as the string content of the first choice's assistant message.
// The record is then parsed out of that string, so envelope(R"({"data":[]})") carries the record
// as an escaped string.
std::string envelope(const std::string& content) {
    return json{{"choices", {{{"message", {{"role", "assistant"}, {"content", content}}}}}}}.dump();
}

// A backend on 127.0.0.1, the bundled remote configuration, and a stored token.
struct ChatFixture : ::testing::Test {
    // Runs the main queue for runUntil and settle, and owns the scheduler the completions are
    // checked against.
    test::TestEnvironment env;
    // Captured log output: shown when a wait fails, and searched for the transport's log lines and
    // for the absence of the token.
    test::ConsoleCapture console;
    DevBackend backend;
    // Held by the fixture so the shared service it installs stays alive for the whole test.
    std::shared_ptr<RemoteConfigService> service;

    // The backend must be started before its URL is exported, and the configuration must report a
    // value before any send, so every test starts from the same loaded state.
    void SetUp() override {
        ASSERT_TRUE(backend.start());
        backend.setRequireToken(false);
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        service = std::make_shared<RemoteConfigService>(
            std::make_shared<RemoteConfigFileSource>(Bundle::main().resourcesDir() / "RemoteConfigDefaults.json"));
        RemoteConfigService::setShared(service);
        auto& manager = RemoteConfigManagerImpl::shared();
        ASSERT_TRUE(env.runUntil([&] { return manager.didGetConfigValue(); }));
        // The device id and token that the header checks expect as X-Device-Id "dev-1" and "Bearer
        // tok-1".
        UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", 0});
    }

    // The shared Outcome is held both by the test and by the completion, so the completion can
    // still write to it whenever it runs. cancelledFlag snapshots the global
    // requestCancelledByUser at the moment of completion.
    template <class T = ResponseBookSearchModel>
    std::shared_ptr<Outcome<T>> send(std::vector<MessageModel> messages = {{"user", "find books"}}, bool isSearch = true) {
        auto out = std::make_shared<Outcome<T>>();
        sendChatRequest<T>(std::move(messages), isSearch, 1,
                           [this, out](std::optional<T> record, std::optional<AppError> error) {
                               out->onMain = out->onMain && env.scheduler->isCurrentThread();
                               out->record = std::move(record);
                               out->error = std::move(error);
                               out->cancelledFlag = requestCancelledByUser;
                               ++out->calls;
                           });
        return out;
    }
    template <class T>
    void wait(const std::shared_ptr<Outcome<T>>& out) {
        // Runs the main queue until the first completion and prints the captured log if none came.
        ASSERT_TRUE(env.runUntil([&] { return out->calls > 0; })) << console.text();
    }
    // The result of runUntil is ignored on purpose. The exact count is then asserted, so both too
    // few and too many requests fail.
    void waitForRequests(std::size_t n) {
        env.runUntil([&] { return backend.requests("/api/v1/chat").size() >= n; });
        ASSERT_EQ(backend.requests("/api/v1/chat").size(), n);
    }
    // Real time for stray deliveries, with the main queue running.
    // Lets replies in flight arrive and be handled, without moving the clock.
    void settle() { ASSERT_TRUE(env.settle()); }
};

// A record that notes whether it was decoded on the main thread.
struct PlaceNotingRecord {
    bool decodedOnMain = true;
};
// Any JSON object decodes, so the only thing under test is which thread ran the decoding.
bool fromJson(const nlohmann::json& in, PlaceNotingRecord& out) {
    out.decodedOnMain = sharedSchedulers().main->isCurrentThread();
    return in.is_object();
}

// A record whose reading waits until the test opens the gate: a reply held while its body is read.
struct GatedRecord {};
// Globals, because the free function fromJson can capture nothing. A test resets the counter and
// replaces gate before each gated send.
std::atomic<int> gatedReadsStarted{0};
std::shared_future<void> gate;
bool fromJson(const nlohmann::json& in, GatedRecord&) {
    ++gatedReadsStarted;
    // Bounded at 60 s so a gate left closed fails the test instead of hanging it.
    gate.wait_for(std::chrono::seconds(60));
    return in.is_object();
}

}  // namespace

TEST_F(ChatFixture, ACancelWhileABodyIsReadEndsOnlyTheRequestItCancelled) {
    // Four replies, one for each of the four requests A to D, in order of arrival.
    for (int i = 0; i < 4; ++i) backend.enqueue("/api/v1/chat", ScriptedReply::json(200, envelope(R"({"data":[]})")));
    auto described = [](const auto& out) { return out->error ? out->error->description : std::string("answered"); };

    // The user cancels A while its body is read, then starts B: A ends cancelled, B is answered.
    std::promise<void> firstGate;
    gate = firstGate.get_future().share();
    gatedReadsStarted = 0;
    auto a = send<GatedRecord>();
    // Waits until A's body is being read and blocked, so the cancel lands during the read and not
    // before it.
    ASSERT_TRUE(env.runUntil([] { return gatedReadsStarted.load() == 1; }));
    cancelCurrentChatRequest();
    auto b = send<ResponseBookSearchModel>();
    // B reaches the backend while A's read is still held at the gate.
    waitForRequests(2);
    // A's read now finishes. Its answer must be dropped in favour of the cancellation.
    firstGate.set_value();
    wait(a);
    wait(b);
    ASSERT_TRUE(a->error) << "a cancelled request's late answer is not delivered";
    EXPECT_TRUE(HttpError::is(*a->error, HttpError::kCancelled)) << described(a);
    EXPECT_TRUE(b->record) << described(b);

    // C is read while D, sent after it, is cancelled: D ends cancelled, C is answered.
    std::promise<void> secondGate;
    gate = secondGate.get_future().share();
    gatedReadsStarted = 0;
    auto c = send<GatedRecord>();
    ASSERT_TRUE(env.runUntil([] { return gatedReadsStarted.load() == 1; }));
    auto d = send<ResponseBookSearchModel>();
    waitForRequests(4);
    // The cancel reaches D, the later request, and not C, whose body is still being read.
    cancelCurrentChatRequest();
    secondGate.set_value();
    wait(c);
    wait(d);
    // Gives any second delivery time to arrive, so the total count below would catch it.
    settle();
    EXPECT_TRUE(c->record) << "a cancel of a later request does not end C: " << described(c);
    ASSERT_TRUE(d->error);
    EXPECT_TRUE(HttpError::is(*d->error, HttpError::kCancelled)) << described(d);
    EXPECT_EQ(a->calls + b->calls + c->calls + d->calls, 4);
}

TEST_F(ChatFixture, AReplyIsDecodedOffTheMainThreadAndCompletesOnIt) {
    // A reply may be megabytes of JSON: reading it must not hold the screen.
    backend.enqueue("/api/v1/chat", ScriptedReply::json(200, envelope(R"({"data":[]})")));
    auto out = send<PlaceNotingRecord>();
    wait(out);
    ASSERT_TRUE(out->record) << console.text();
    // PlaceNotingRecord's fromJson ran on another thread, while the completion ran on main.
    EXPECT_FALSE(out->record->decodedOnMain);
    EXPECT_TRUE(out->onMain);
    EXPECT_EQ(out->calls, 1);
}

TEST_F(ChatFixture, ARefusalsBodyIsReadOffTheMainThreadLikeAnAnswers) {
    // A refusal's body may be as large as an answer's; a transfer's own failure has none.
    struct Case {
        const char* name;
        int status;
        std::string body;
        bool answered;
    };
    // Two refusals and one error status whose body is a valid envelope. That body wins over the
    // status and yields a record.
    for (const Case& c : {Case{"detail", 401, R"({"detail":"Could not validate credentials"})", false},
                          Case{"page", 502, "<html><body>Bad Gateway</body></html>", false},
                          Case{"envelope", 500, envelope(R"({"data":[]})"), true}}) {
        SCOPED_TRACE(c.name);
        backend.clearRequests();
        backend.enqueue("/api/v1/chat", ScriptedReply::json(c.status, c.body));
        std::shared_ptr<Outcome<ResponseBookSearchModel>> out;
        {
            // Blocks the background queue until the end of this block, so any reading scheduled
            // there cannot start.
            test::HeldQueue busy(sharedSchedulers().background);
            out = send();
            // Delivered to the transport on main; its reading waits for the background queue.
            ASSERT_TRUE(env.runUntil(
                [&] { return backend.requests("/api/v1/chat").size() == 1 && HttpClient::unfinishedRequests() == 0; }));
            EXPECT_EQ(out->calls, 0);
        }
        wait(out);
        EXPECT_EQ(out->calls, 1);
        EXPECT_TRUE(out->onMain);
        EXPECT_EQ(out->record.has_value(), c.answered);
    }
}

TEST_F(ChatFixture, PostsTheModelTheFormatAndTheMessagesWithExactlyThreeHeadersOfItsOwn) {
    // The timeout in seconds used by requests that are not shortened for a test.
    EXPECT_EQ(chatRequestTimeout(), 60);
    // Quotes, a newline and non-ASCII text, checked below by comparing parsed JSON, so any
    // escaping error shows.
    auto search = send({{"system", "S \"quoted\"\nline"}, {"user", "Ünïcode"}}, true);
    wait(search);
    ASSERT_TRUE(search->record) << search->error->description;
    EXPECT_TRUE(search->onMain);
    // With isSearch false the model becomes "gpt-4o". The local backend's answer carries the
    // quoted title.
    auto book = send<BookLanguageModel>({{"user", "Tell me about \"Walden\""}}, false);
    wait(book);
    ASSERT_TRUE(book->record);
    EXPECT_EQ(book->record->title, "Walden");

    auto seen = backend.requests("/api/v1/chat");
    ASSERT_EQ(seen.size(), 2u);
    std::vector<std::string> names;
    for (auto& [name, value] : seen[0].headers) names.push_back(name);
    // Sorted so the exact set of header names is compared: any extra header, or a missing one,
    // fails.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Accept", "Authorization", "Content-Length", "Content-Type", "Host",
                                               "X-Device-Id"}));
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(seen[0].header("X-Device-Id"), "dev-1");
    EXPECT_EQ(json::parse(seen[0].body),
              json::parse(R"({"model":"gpt-4o-mini","response_format":{"type":"json_object"},
                              "messages":[{"role":"system","content":"S \"quoted\"\nline"},{"role":"user","content":"Ünïcode"}]})"));
    EXPECT_EQ(json::parse(seen[1].body).at("model"), "gpt-4o");
    EXPECT_TRUE(console.contains("LOG API: ===> MODEL CALL API: "));
    EXPECT_TRUE(console.contains(" ========= END POINT: " + backend.baseURL() + "/api/v1/chat"));
    // The log names the model and the endpoint but never the token.
    EXPECT_FALSE(console.contains("tok-1"));
}

TEST_F(ChatFixture, StatusAndBodyMapToTheRecordOrToTheErrorTable) {
    struct Case {
        const char* name;
        int status;
        std::string body;
        std::string contentType;
        int code;  // 0: success
        std::string description;
    };
    const std::string html = "<html><body>Bad Gateway</body></html>";
    // Cases in order, each with the code and text the error table maps it to. A detail list and an
    // HTML page both fall back to the generic message.
    const std::vector<Case> cases = {
        {"rejected token", 401, R"({"detail":"Could not validate credentials"})", "application/json", 401,
         "Could not validate credentials"},
        {"detail list", 422, R"({"detail":[{"msg":"x"}]})", "application/json", -1, "Something went wrong. Please try again!"},
        {"html page", 502, html, "text/html", -1, "Something went wrong. Please try again!"},
        {"no choices", 200, R"({"choices":[]})", "application/json", -1, "Response is not in the correct format"},
        {"prose content", 200, envelope("Here are some books."), "application/json", -1, "Response format may be invalid"},
        {"wrong shape", 200, envelope(R"({"books":[]})"), "application/json", -1, "Response format may be invalid"},
        {"error status, valid envelope", 500, envelope(R"({"data":[],"extra":1})"), "application/json", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = ScriptedReply::json(c.status, c.body);
        reply.contentType = c.contentType;
        backend.enqueue("/api/v1/chat", reply);
        auto out = send();
        wait(out);
        EXPECT_EQ(out->calls, 1);
        if (c.code == 0) {
            ASSERT_TRUE(out->record);
            EXPECT_TRUE(out->record->data.empty());
            continue;
        }
        ASSERT_TRUE(out->error);
        EXPECT_EQ(*out->error, (AppError{"", c.code, c.description}));
        // Recording an error stores it as the error model built from the same code and
        // description.
        recordApiError(*out->error);
        EXPECT_EQ(lastApiError, makeErrorModel(c.code, c.description));
    }
    // The last case recorded was "wrong shape", so its -1 is kept, as a string.
    EXPECT_EQ(lastApiError->statusCode, "-1");

    // Nothing listening: the client's own error, unchanged.
    DevBackend gone;
    // Started and then stopped, so its URL names a port with nothing listening.
    ASSERT_TRUE(gone.start());
    ::setenv("VIRELOOM_API_BASE_URL", gone.baseURL().c_str(), 1);
    gone.stop();
    auto refused = send();
    wait(refused);
    // A connection failure is passed on as the client's own error, not mapped through the table.
    EXPECT_EQ(refused->error, HttpError::cannotConnect());
    EXPECT_TRUE(console.contains("No data to display"));
}

TEST_F(ChatFixture, ATimeOutIsSentOnceMoreWithTheFreshTokenAndThenFails) {
    // Shortens the timeout to 0.3 s. Both replies hang, so the first try and the retry both time
    // out.
    setChatRequestTimeoutForTesting(0.3);
    backend.enqueue("/api/v1/chat", ScriptedReply::hang());
    backend.enqueue("/api/v1/chat", ScriptedReply::hang());
    auto out = send();
    waitForRequests(1);
    // Replaced after the first send, so the retry must read the stored token again and not reuse
    // the first header.
    UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-2", 5});
    wait(out);
    settle();
    // One completion, after both tries have failed.
    EXPECT_EQ(out->calls, 1);
    EXPECT_EQ(out->error, HttpError::timedOut());
    auto seen = backend.requests("/api/v1/chat");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].header("Authorization"), "Bearer tok-2");
    EXPECT_EQ(seen[1].body, seen[0].body);
    EXPECT_TRUE(console.contains("Timeout. Retrying..."));
}

TEST_F(ChatFixture, ARequestThatCannotBeFormedStillCompletesOnceWithoutBeingSent) {
    // Plain http to another host would carry the token in the clear.
    for (const char* base : {"not a url", "http://example.com", "ftp://127.0.0.1"}) {
        SCOPED_TRACE(base);
        ::setenv("VIRELOOM_API_BASE_URL", base, 1);
        auto out = send();
        wait(out);
        settle();
        EXPECT_EQ(out->calls, 1);
        EXPECT_EQ(out->error, (AppError{"", -1, "Invalid URL"}));
    }
    // No request of any path reached the backend.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(ChatFixture, CancelEndsTheRequestInFlightAndOnlyTheNextNewRequestLowersTheFlag) {
    // A cancel with nothing in flight still raises the flag and leaves the slot empty.
    cancelCurrentChatRequest();
    EXPECT_TRUE(requestCancelledByUser);
    EXPECT_TRUE(currentChatRequest.empty());

    backend.enqueue("/api/v1/chat", ScriptedReply::hang());
    auto out = send();
    waitForRequests(1);
    EXPECT_FALSE(requestCancelledByUser) << "a new request lowers a leftover flag";
    EXPECT_FALSE(currentChatRequest.empty());
    // Queued behind the hanging request. Its own send step later lowers the flag, as checked after
    // waitForRequests(2).
    sendChatRequest<ResponseBookSearchModel>({}, true, 1, [](auto, auto) {});  // queued behind; not yet sent
    cancelCurrentChatRequest();
    EXPECT_EQ(out->calls, 1) << "the cancellation is delivered at once";
    EXPECT_EQ(out->error, HttpError::cancelled());
    EXPECT_TRUE(out->cancelledFlag);
    EXPECT_TRUE(currentChatRequest.empty());
    waitForRequests(2);
    EXPECT_FALSE(requestCancelledByUser);

    // Two overlapping requests: the first reply leaves the slot to the second, which stays cancellable.
    backend.clearRequests();
    // The first reply arrives after 0.3 s while the second hangs. After the first completes, the
    // slot must still hold the second.
    auto slow = ScriptedReply::json(200, envelope(R"({"data":[]})"));
    slow.delay = 0.3;
    backend.enqueue("/api/v1/chat", slow);
    backend.enqueue("/api/v1/chat", ScriptedReply::hang());
    auto first = send();
    waitForRequests(1);
    auto second = send();
    waitForRequests(2);
    wait(first);
    ASSERT_TRUE(first->record);
    EXPECT_FALSE(currentChatRequest.empty());
    cancelCurrentChatRequest();
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(second->error, HttpError::cancelled());
    EXPECT_TRUE(requestCancelledByUser);
}

TEST_F(ChatFixture, ACancelWhileTheRequestIsMadeEndsItAtOnceAndNothingIsSent) {
    // The body (the whole conversation) is made off the main thread; the gate holds it there.
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    // The body is made on the userInteractive queue. Blocking that queue holds the request while
    // it is being made.
    sharedSchedulers().userInteractive->schedule([opened] { opened.wait_for(std::chrono::seconds(60)); });
    // Raises the flag first so the send step can be seen by the flag going down.
    cancelCurrentChatRequest();
    auto made = send();
    ASSERT_TRUE(env.runUntil([] { return !requestCancelledByUser; })) << "the send step has run on main";
    cancelCurrentChatRequest();
    EXPECT_EQ(made->calls, 1) << "the cancellation is delivered at once";
    EXPECT_EQ(made->error, HttpError::cancelled());
    EXPECT_TRUE(made->cancelledFlag);

    // A request begun while another is made takes the slot: a cancel then ends only the later one.
    backend.enqueue("/api/v1/chat", ScriptedReply::json(200, envelope(R"({"data":[]})")));
    auto earlier = send();
    ASSERT_TRUE(env.runUntil([] { return !requestCancelledByUser; }));
    // Raised by hand so the later request's send step shows in the same way, by lowering it.
    requestCancelledByUser = true;  // lowered again by the later request's send step
    auto later = send();
    ASSERT_TRUE(env.runUntil([] { return !requestCancelledByUser; }));
    cancelCurrentChatRequest();
    // The cancel ended only the later request. The earlier one is still held while it is made.
    EXPECT_EQ(earlier->calls, 0);
    EXPECT_EQ(later->error, HttpError::cancelled());
    // Releases the queue: the earlier request's body is made, and it is sent and answered.
    open.set_value();
    wait(earlier);
    settle();
    EXPECT_TRUE(earlier->record) << console.text();
    EXPECT_EQ(backend.requests("/api/v1/chat").size(), 1u) << "neither cancelled request reached the wire";
    EXPECT_EQ(made->calls + earlier->calls + later->calls, 3);
}

TEST_F(ChatFixture, TheLocalBackendAnswersEachRequestKindInItsReplyFormat) {
    auto prompts = RemoteConfigManagerImpl::shared().promptConfigValue();
    auto messages = [](const RoleModel& role) {
        return std::vector<MessageModel>{{"system", role.system}, {"user", role.user}};
    };
    // Each search prompt from the remote configuration is answered with a three-item list.
    for (const RoleModel* role : {&prompts.searchText, &prompts.searchCategory, &prompts.suggestionBook, &prompts.loadMore}) {
        auto out = send(messages(*role));
        wait(out);
        ASSERT_TRUE(out->record) << role->user;
        EXPECT_EQ(out->record->data.size(), 3u);
    }
    auto detail = send<BookLanguageModel>(messages(prompts.getBook), false);
    auto keyIdeas = send<ResponseSumChapterModel>(messages(prompts.sumKeyIdeaChapter), false);
    auto summary = send<ResponseSumDetaikChapterModel>(messages(prompts.sumDetailChapter), false);
    wait(detail);
    wait(keyIdeas);
    wait(summary);
    ASSERT_TRUE(detail->record && keyIdeas->record && summary->record);
    EXPECT_FALSE(detail->record->chapters.empty());
    EXPECT_FALSE(keyIdeas->record->ideas.empty());
    EXPECT_FALSE(summary->record->content.empty());

    // Prompts of a test's own: recognised by what they ask for.
    auto testKeyIdeas = send<ResponseSumChapterModel>({{"user", "Summarise chapter \"One\" with its key ideas"}}, false);
    auto testSummary = send<ResponseSumDetaikChapterModel>({{"user", "Summarise chapter \"One\""}}, false);
    auto testList = send({{"user", "books like Dune"}});
    wait(testKeyIdeas);
    wait(testSummary);
    wait(testList);
    EXPECT_TRUE(testKeyIdeas->record && testSummary->record && testList->record);
}
