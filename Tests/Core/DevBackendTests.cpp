/*
 * Runs the local DevBackend and speaks to it through the app's HttpClient. A chat post with a
 * forged bearer token is refused with 401. A token fetched from the access-token route is
 * recorded, and that token then opens the chat, whose reply carries a JSON object as text in
 * choices[0].message.content. The remote-config route serves an object. fetch waits on the test
 * scheduler and returns an empty HttpResponse if no reply came.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DevBackend.h"
#include "Io/HttpClient.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {
// The request is moved into send, and the reply is copied out of the callback before runUntil
// returns.
HttpResponse fetch(test::TestEnvironment& env, HttpRequest request) {
    std::optional<HttpResponse> reply;
    HttpClient::shared().send(std::move(request), env.scheduler, [&](const HttpResponse& r) { reply = r; });
    EXPECT_TRUE(env.runUntil([&] { return reply.has_value(); }));
    return reply.value_or(HttpResponse());
}
}  // namespace

TEST(DevBackend, IssuesTokensAndAnswersChatOnlyWithOne) {
    test::TestEnvironment env;
    DevBackend backend;
    ASSERT_TRUE(backend.start());
    const std::string chat = backend.baseURL() + "/api/v1/chat";
    const std::string body = R"({"model":"m","response_format":{"type":"json_object"},"messages":[]})";

    auto rejected = fetch(env, HttpRequest::post(chat, body).header("Authorization", "Bearer forged"));
    EXPECT_EQ(rejected.status, 401);
    EXPECT_EQ(nlohmann::json::parse(rejected.body), nlohmann::json({{"detail", "Could not validate credentials"}}));

    auto token = fetch(env, HttpRequest::get(backend.baseURL() + "/api/v1/auth/access-token").header("X-Device-Id", "d"));
    EXPECT_EQ(token.status, 200);
    auto issued = nlohmann::json::parse(token.body).at("access_token").get<std::string>();
    EXPECT_EQ(backend.issuedTokens(), std::vector<std::string>{issued});

    auto answered = fetch(env, HttpRequest::post(chat, body).header("Authorization", "Bearer " + issued));
    EXPECT_EQ(answered.status, 200);
    auto envelope = nlohmann::json::parse(answered.body);
    EXPECT_TRUE(nlohmann::json::parse(envelope.at("choices").at(0).at("message").at("content").get<std::string>())
                    .is_object());

    auto config = fetch(env, HttpRequest::get(backend.baseURL() + "/remote-config"));
    EXPECT_EQ(config.status, 200);
    EXPECT_TRUE(nlohmann::json::parse(config.body).is_object());
    // The count of four includes the refused chat post alongside the token, the answered chat and
    // the config fetch.
    EXPECT_EQ(backend.requests().size(), 4u);
}
