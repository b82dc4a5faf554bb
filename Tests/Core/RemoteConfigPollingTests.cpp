/*
 * Tests conditional requests between the HTTP configuration source and the local backend. The
 * first test scripts replies and checks that the source sends back the ETag and Last-Modified of
 * the last full reply, treats a 304 as the document it already holds, and fails a 304 when it
 * holds none. The second lets a service poll the backend on its own and checks that repeated polls
 * carry one tag and raise no update, then checks the backend's own answers through the plain get
 * helper.
 */
#include <gtest/gtest.h>

#include <future>

#include "DevBackend.h"
#include "Io/HttpClient.h"
#include "Platform/RemoteConfigHttpSource.h"
#include "Platform/RemoteConfigService.h"
#include "Rx/SharedSchedulers.h"
#include "Support/Core/LoadedDocument.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {

constexpr const char* kPath = "/remote-config";

// A JSON reply whose headers are replaced by exactly the given list.
ScriptedReply document(int status, std::string body, std::vector<std::pair<std::string, std::string>> headers) {
    ScriptedReply reply = ScriptedReply::json(status, std::move(body));
    reply.headers = std::move(headers);
    return reply;
}

// Sends one GET through the shared client and blocks the caller on a promise until the reply
// arrives on the utility scheduler; the lambda captures the local promise by reference, which
// stays alive because future.get waits for it.
HttpResponse get(const std::string& url, std::vector<std::pair<std::string, std::string>> headers) {
    HttpRequest request = HttpRequest::get(url);
    request.headers = std::move(headers);
    std::promise<HttpResponse> reply;
    auto future = reply.get_future();
    HttpClient::shared().send(std::move(request), sharedSchedulers().utility, [&reply](const HttpResponse& r) { reply.set_value(r); });
    EXPECT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    return future.get();
}

}  // namespace

TEST(RemoteConfigHttpSource, SendsThePreviousRepliesValidatorsAndTakesNotModifiedAsTheSameDocument) {
    test::TestEnvironment env;
    DevBackend backend;
    ASSERT_TRUE(backend.start());
    RemoteConfigHttpSource source(backend.baseURL() + kPath);
    AppError error;

    // Before any document there is nothing to be unchanged from: a 304 is a failed load.
    backend.enqueue(kPath, document(304, "", {}));
    EXPECT_FALSE(test::loadDocument(source, error));
    EXPECT_EQ(error.code, 8004);

    // Four loads in order: a full reply with both validators, a 304, a full reply with none, a
    // 304.
    backend.enqueue(kPath, document(200, R"({"a":"1"})", {{"ETag", "\"v1\""}, {"Last-Modified", "Mon, 14 Dec 2026 10:00:00 GMT"}}));
    backend.enqueue(kPath, document(304, "", {}));
    backend.enqueue(kPath, document(200, R"({"a":"2"})", {}));
    backend.enqueue(kPath, document(304, "", {}));
    // Each 304 yields the body of the previous full reply.
    for (const char* expected : {R"({"a":"1"})", R"({"a":"1"})", R"({"a":"2"})", R"({"a":"2"})"})
        EXPECT_EQ(test::loadDocument(source, error), expected);

    const auto seen = backend.requests(kPath);
    // Five requests: the failed 304 first, then the four loads.
    ASSERT_EQ(seen.size(), 5u);
    // Requests 0 and 1 carry no validators: the source held no document before either of them.
    for (int i : {0, 1}) {
        EXPECT_FALSE(seen[i].header("If-None-Match")) << i;
        EXPECT_FALSE(seen[i].header("If-Modified-Since")) << i;
    }
    EXPECT_EQ(seen[2].header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(seen[2].header("If-Modified-Since"), "Mon, 14 Dec 2026 10:00:00 GMT");
    EXPECT_EQ(seen[3].header("If-None-Match"), "\"v1\"") << "a 304 keeps the validators it was asked with";
    // The second document came without validators: nothing to send back for it.
    EXPECT_FALSE(seen[4].header("If-None-Match"));
    EXPECT_FALSE(seen[4].header("If-Modified-Since"));
}

TEST(RemoteConfigHttpSource, IdlePollingOfTheLocalBackendIsAnsweredNotModifiedAfterTheFirstFetch) {
    test::TestEnvironment env;
    DevBackend backend;
    ASSERT_TRUE(backend.start());
    const std::string url = backend.baseURL() + kPath;
    // The loop below advances the clock by the same 30.0 given to the source.
    RemoteConfigService service(std::make_shared<RemoteConfigHttpSource>(url, 30.0));
    int changes = 0;
    // Counts every listener call, with or without an error, so the zero checked below rules out
    // error reports too.
    Disposable listener = service.addOnConfigUpdateListener([&](std::optional<AppError>) { ++changes; });

    // Each poll is scheduled once the previous reply is handled: n polls seen, n - 1 replies handled.
    const auto polled = [&](std::size_t n) { return backend.requests(kPath).size() >= n; };
    ASSERT_TRUE(env.runUntil([&] { return polled(1); }));
    // Waits for polls 2 to 4, each round advancing 30 and running for 0.1, up to 200 rounds per
    // poll.
    for (std::size_t n = 2; n <= 4; ++n) {
        bool seen = false;
        for (int i = 0; i < 200 && !seen; ++i) {
            env.advance(30);
            seen = env.runUntil([&] { return polled(n); }, 0.1);
        }
        ASSERT_TRUE(seen) << n;
    }
    listener.dispose();
    // No call reached the listener across the four polls.
    EXPECT_EQ(changes, 0);

    const auto seen = backend.requests(kPath);
    EXPECT_FALSE(seen[0].header("If-None-Match"));
    // Request 0 had no tag to send; request 1 sends the tag from the first reply, and every later
    // poll repeats it.
    const auto tag = seen[1].header("If-None-Match");
    ASSERT_TRUE(tag);
    for (std::size_t i = 2; i < seen.size(); ++i) EXPECT_EQ(seen[i].header("If-None-Match"), tag) << i;

    // What the backend answers to those polls, and to a plain GET.
    const HttpResponse unchanged = get(url, {{"If-None-Match", *tag}});
    EXPECT_EQ(unchanged.status, 304);
    EXPECT_TRUE(unchanged.body.empty());
    const HttpResponse full = get(url, {});
    EXPECT_EQ(full.status, 200);
    EXPECT_EQ(full.header("etag"), tag);
    EXPECT_FALSE(full.body.empty());
    // The Last-Modified of a full reply, sent back as If-Modified-Since, also gets 304.
    EXPECT_EQ(get(url, {{"If-Modified-Since", full.header("last-modified").value_or("?")}}).status, 304);
    // A tag that does not match gets the full document.
    EXPECT_EQ(get(url, {{"If-None-Match", "\"other\""}}).status, 200);
}
