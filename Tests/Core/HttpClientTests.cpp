#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <nlohmann/json.hpp>

#include "DevBackend.h"
#include "Io/HttpClient.h"
#include "Io/HttpError.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;
using namespace std::chrono_literals;

namespace {

struct HttpFixture : ::testing::Test {
    test::TestEnvironment env;
    DevBackend backend;
    std::vector<HttpResponse> replies;
    bool deliveredOnMain = true;

    void SetUp() override { ASSERT_TRUE(backend.start()); }

    HttpTask send(HttpRequest request) {
        return HttpClient::shared().send(std::move(request), env.scheduler, [this](const HttpResponse& r) {
            deliveredOnMain = deliveredOnMain && env.scheduler->isCurrentThread();
            replies.push_back(r);
        });
    }
    HttpResponse fetch(HttpRequest request) {
        replies.clear();
        send(std::move(request));
        EXPECT_TRUE(env.runUntil([&] { return !replies.empty(); }, 60));
        return replies.empty() ? HttpResponse() : replies.front();
    }
    std::string url(const std::string& path) const { return backend.baseURL() + path; }
    // Real time, for the worker and the server; the app's time is not involved.
    void waitForRequests(std::size_t n) {
        backend.waitForRequests(n, 20);
        ASSERT_EQ(backend.requests().size(), n);
    }
    // Until a reply has reached the client and waits for the main scheduler.
    void waitForReplyPosted() { ASSERT_TRUE(env.scheduler->waitForWorkDue(20)); }
};

std::vector<std::string> headerNames(const DevBackendRequest& r) {
    std::vector<std::string> names;
    for (auto& [name, value] : r.headers) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST_F(HttpFixture, SendsExactlyTheGivenHeadersAndBodyAndPassesAnyStatusThrough) {
    // A large body is where curl would otherwise add "Expect: 100-continue".
    std::string body = "{\"text\":\"" + std::string(1'500'000, 'x') + "\"}";
    backend.enqueue("/api/v1/chat", [] {
        auto r = ScriptedReply::json(422, R"({"detail":[{"msg":"x"}]})");
        r.headers = {{"X-Reply", "yes"}};
        return r;
    }());
    auto reply = fetch(HttpRequest::post(url("/api/v1/chat"), body)
                           .header("Content-Type", "application/json")
                           .header("Authorization", "Bearer t0")
                           .header("X-Device-Id", "dev-1"));

    ASSERT_FALSE(reply.failed());
    EXPECT_EQ(reply.status, 422);
    EXPECT_EQ(reply.body, R"({"detail":[{"msg":"x"}]})");
    EXPECT_EQ(reply.header("x-reply"), "yes");
    auto seen = backend.requests().at(0);
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(headerNames(seen), (std::vector<std::string>{"Accept", "Authorization", "Content-Length", "Content-Type",
                                                           "Host", "X-Device-Id"}));
    EXPECT_EQ(seen.header("Authorization"), "Bearer t0");

    // A GET carries only its own header; no body means no Content-Type either.
    for (int status : {200, 302, 401, 500}) {
        backend.clearRequests();
        backend.enqueue("/s", ScriptedReply::json(status, "{}"));
        auto r = fetch(HttpRequest::get(url("/s")).header("X-Device-Id", "dev-1"));
        EXPECT_FALSE(r.failed()) << status;
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(headerNames(backend.requests().at(0)), (std::vector<std::string>{"Accept", "Host", "X-Device-Id"}));
    }
    EXPECT_TRUE(deliveredOnMain);
}

TEST_F(HttpFixture, RepliesWaitForTheChosenScheduler) {
    send(HttpRequest::get(url("/remote-config")));
    waitForRequests(1);
    waitForReplyPosted();
    EXPECT_TRUE(replies.empty()) << "delivered without the main scheduler running";
    ASSERT_TRUE(env.runUntil([&] { return !replies.empty(); }));
    EXPECT_TRUE(deliveredOnMain);
    EXPECT_EQ(replies.size(), 1u);
}

TEST_F(HttpFixture, TimeOutIsAnIdleLimitNotACapOnAMovingTransfer) {
    // Only the idle limit is under test: no total deadline or low-speed floor to cut the slow reply.
    auto request = [&](const std::string& path) {
        auto r = HttpRequest::get(url(path));
        r.timeout = 1.0;
        r.deadline = 60;
        r.lowSpeedLimit = 0;
        return r;
    };
    backend.enqueue("/hang", ScriptedReply::hang());
    auto start = std::chrono::steady_clock::now();
    auto idle = fetch(request("/hang"));
    ASSERT_TRUE(idle.error);
    EXPECT_EQ(*idle.error, HttpError::timedOut());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "by the idle limit, long before the deadline";

    // Thirty pieces 0.05 s apart: 1.5 s in all, yet never a second without data (each gap a twentieth
    // of the idle limit, so a busy machine does not stretch one past it).
    const std::string pieces = "012345678901234567890123456789";
    auto slow = ScriptedReply::json(200, pieces);
    slow.pieceInterval = 0.05;
    backend.enqueue("/slow", slow);
    auto moving = fetch(request("/slow"));
    ASSERT_FALSE(moving.failed()) << moving.error->description;
    EXPECT_EQ(moving.body, pieces);
}

TEST_F(HttpFixture, TransportFailuresCarryTheirOwnCodes) {
    DevBackend gone;
    ASSERT_TRUE(gone.start());
    auto goneURL = gone.baseURL();
    gone.stop();
    auto refused = fetch(HttpRequest::get(goneURL + "/x"));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(*refused.error, HttpError::cannotConnect());
    EXPECT_EQ(refused.status, 0);

    auto broken = ScriptedReply::json(200, "partial");
    broken.action = ScriptedReply::Action::AbortAfterHeaders;
    backend.enqueue("/broken", broken);
    auto cut = fetch(HttpRequest::get(url("/broken")));
    ASSERT_TRUE(cut.error);
    EXPECT_EQ(cut.error->domain, HttpError::kDomain);
    EXPECT_EQ(cut.error->code, -1);
    EXPECT_FALSE(cut.error->description.empty());
    EXPECT_TRUE(cut.body.empty());
}

TEST_F(HttpFixture, CancelDeliversTheCancellationOnceAndAtOnce) {
    backend.enqueue("/hang", ScriptedReply::hang());
    auto task = send(HttpRequest::get(url("/hang")));
    waitForRequests(1);
    task.cancel();
    ASSERT_EQ(replies.size(), 1u) << "not delivered at once";
    EXPECT_EQ(*replies[0].error, HttpError::cancelled());
    task.cancel();
    ASSERT_TRUE(env.settle());
    EXPECT_EQ(replies.size(), 1u);

    // A reply that reached the client but not yet the caller loses to a cancel.
    replies.clear();
    auto answered = send(HttpRequest::get(url("/remote-config")));
    waitForRequests(2);
    waitForReplyPosted();
    answered.cancel();
    ASSERT_TRUE(env.settle());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(*replies[0].error, HttpError::cancelled());
    EXPECT_TRUE(deliveredOnMain);
}

// An idle client costs the machine nothing: its worker sleeps until a request comes, before the first
// one and after the last. Nothing is awaited here but the absence of a wake-up, so the idle stretches
// are real time: 3 s holds three of the once-a-second wake-ups a polling worker makes.
TEST_F(HttpFixture, AnIdleWorkerNeverWakesAndARequestWakesIt) {
    // The idle time is what is measured here: there is no event to wait for. A worker that polled once a
    // second would wake about ten times.
    HttpClient client;
    std::this_thread::sleep_for(10s);
    EXPECT_EQ(client.workerWakeUps(), 0u) << "the worker woke with nothing to do";

    std::vector<HttpResponse> got;
    client.send(HttpRequest::get(url("/remote-config")), env.scheduler, [&](const HttpResponse& r) { got.push_back(r); });
    ASSERT_TRUE(env.runUntil([&] { return !got.empty(); }));
    EXPECT_FALSE(got[0].failed());
    const auto woken = client.workerWakeUps();
    EXPECT_GT(woken, 0u);
    std::this_thread::sleep_for(3s);
    EXPECT_EQ(client.workerWakeUps(), woken) << "the worker woke with nothing to do after its last request";
}

TEST(HttpClientUrls, OnlyHttpsOrPlainHttpToLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    };
    for (auto [url, allowed] : std::initializer_list<Case>{
             {"https://api.example.com/api/v1/chat", true},
             {"http://127.0.0.1:8787/x", true},
             {"http://[::1]:8787/x", true},
             {"http://LocalHost/x", true},
             {"http://api.example.com/api/v1/chat", false},
             {"http://127.0.0.2/x", false},
             {"http://localhost.example.com/x", false},
             {"ftp://127.0.0.1/x", false},
             {"file:///etc/passwd", false},
             {"/api/v1/chat", false},
             {"", false},
         })
        EXPECT_EQ(HttpClient::isAllowedUrl(url), allowed) << url;

    test::TestEnvironment env;
    std::optional<HttpResponse> reply;
    HttpClient::shared().send(HttpRequest::get("http://api.example.com/x"), env.scheduler,
                              [&](const HttpResponse& r) { reply = r; });
    ASSERT_TRUE(env.runUntil([&] { return reply.has_value(); }));
    EXPECT_EQ(*reply->error, HttpError::invalidUrl());
}

TEST_F(HttpFixture, RedirectsAreFollowedOnlyWhenAskedAndOnlyToAllowedUrls) {
    auto redirect = [](int status, std::string to) {
        auto r = ScriptedReply::json(status, "");
        r.headers = {{"Location", std::move(to)}};
        return r;
    };
    auto following = [](HttpRequest r) {
        r.followRedirects = true;
        return r;
    };

    backend.enqueue("/a", redirect(302, "/b"));
    auto kept = fetch(HttpRequest::get(url("/a")));
    EXPECT_EQ(kept.status, 302);
    EXPECT_EQ(kept.header("location"), "/b");

    backend.enqueue("/a", redirect(302, "http://downloads.example.com/audio.mp3"));
    auto insecure = fetch(following(HttpRequest::get(url("/a"))));
    ASSERT_TRUE(insecure.error);
    EXPECT_EQ(*insecure.error, HttpError::invalidUrl());

    // Same origin: 307 keeps method, body and credentials; another host never sees the token.
    backend.clearRequests();
    backend.enqueue("/post", redirect(307, "/again"));
    backend.enqueue("/again", redirect(302, "http://localhost:" + std::to_string(backend.port()) + "/file"));
    backend.enqueue("/file", ScriptedReply::json(200, "audio"));
    auto followed = fetch(following(HttpRequest::post(url("/post"), "{}")
                                        .header("Content-Type", "application/json")
                                        .header("Authorization", "Token k")));
    ASSERT_FALSE(followed.failed()) << followed.error->description;
    EXPECT_EQ(followed.body, "audio");
    EXPECT_EQ(followed.url, "http://localhost:" + std::to_string(backend.port()) + "/file");
    auto seen = backend.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].body, "{}");
    EXPECT_EQ(seen[1].header("Authorization"), "Token k");
    EXPECT_EQ(seen[2].method, "GET");
    EXPECT_FALSE(seen[2].header("Authorization"));
    EXPECT_FALSE(seen[2].header("Content-Type"));
}

TEST(HttpResponse, BodyAsJsonOrTheDecodeFailure) {
    nlohmann::json doc;
    HttpResponse html;
    html.status = 200;
    html.body = "<html>502</html>";
    EXPECT_EQ(html.parseJson(doc), HttpError::cannotDecode());
    EXPECT_EQ(HttpError::cannotDecode().description,
              "The data couldn\u2019t be read because it isn\u2019t in the correct format.");

    HttpResponse fragment;
    fragment.body = "\"abc\"";
    EXPECT_EQ(fragment.parseJson(doc), std::nullopt);
    EXPECT_EQ(doc, "abc");

    HttpResponse failed;
    failed.error = HttpError::timedOut();
    EXPECT_EQ(failed.parseJson(doc), HttpError::timedOut());
}
