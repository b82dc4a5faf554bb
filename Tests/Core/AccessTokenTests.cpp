/*
 * Tests the access-token steps of BaseViewModel and APIClient against a local DevBackend, which
 * the fixture starts and points VIRELOOM_API_BASE_URL at. The tests cover when a stored token is
 * reused, what a token request sends and stores, how replies are read, and how bad base URLs and a
 * vanished view model end a request. The clock starts at 1'700'000'000.75 and is moved by hand.
 * Analytics events and console lines are checked so the token never leaks. The last test covers
 * the api_time speed buckets.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <regex>

#include "DevBackend.h"
#include "Io/HttpError.h"
#include "Network/APIClient.h"
#include "ViewModels/APIManager.h"
#include "Network/ChatTransport.h"
#include "Network/TimeService.h"
#include "Platform/AnalyticsClient.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {

struct TokenFixture : ::testing::Test {
    // The fractional start shows that TimeService::now drops the fraction: the first test expects
    // 1'700'000'000.
    test::TestEnvironment env{1'700'000'000.75};
    test::ConsoleCapture console;
    DevBackend backend;
    // The view model is held here as a shared_ptr so a test can reset it and show that callbacks
    // stop once the view model is gone.
    std::shared_ptr<BaseViewModel> viewModel;

    void SetUp() override {
        ASSERT_TRUE(backend.start());
        ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
        viewModel = std::make_shared<APIManager>();
    }

    AuthenConfigModel stored() const { return UserDefaultService::shared().authenConfig(); }
    // "need" or "valid", or "" when neither callback ran.
    std::string check(std::int64_t now, bool force) {
        std::string outcome;
        BaseViewModel::checkAccessToken(
            now, viewModel, force, [&](std::int64_t) { outcome = "need"; }, [&] { outcome = "valid"; });
        return outcome;
    }
    // The token-request step and its continuation.
    std::optional<bool> requestToken(std::int64_t now, double replyAfter = 0) {
        std::optional<bool> result;
        BaseViewModel::requestAccessToken(now, viewModel, [&](bool ok) { result = ok; });
        // The clock moves before the reply is run, so the second test proves that the stored time
        // is the `now` passed in, not the time of the reply.
        env.advance(replyAfter);
        EXPECT_TRUE(env.runUntil([&] { return result.has_value(); }));
        return result;
    }
    bool anyEventMentions(const std::string& text) const {
        for (auto& e : AnalyticsClient::shared().events())
            if (AnalyticsClient::jsonLine(e).find(text) != std::string::npos) return true;
        return false;
    }
};

}  // namespace

TEST_F(TokenFixture, CheckMakesTheDeviceIdThenReusesATokenUpTo3500SecondsOld) {
    const std::int64_t now = TimeService::shared().now();
    EXPECT_EQ(now, 1'700'000'000);

    EXPECT_EQ(check(now, false), "need");  // fresh install: createTime 0
    const std::string id = stored().clientId;
    // The device id is a version-4 UUID in lowercase hex, made on the first check and kept from
    // then on.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))) << id;

    struct Case {
        std::int64_t age;
        bool force;
        const char* outcome;
    };
    // A token is valid while now - createTime <= 3500: 3500 passes and 3501 does not. A createTime
    // 60 seconds ahead still counts as valid, and force asks for a new token even at age 1.
    for (const Case& c : {Case{3500, false, "valid"}, Case{3501, false, "need"}, Case{-60, false, "valid"},
                          Case{1, true, "need"}}) {
        SCOPED_TRACE(c.age);
        UserDefaultService::shared().setAuthenConfig({id, "t", now - c.age});
        EXPECT_EQ(check(now, c.force), c.outcome);
        EXPECT_EQ(stored().clientId, id) << "the device id never changes";
    }

    viewModel.reset();
    EXPECT_EQ(check(now, false), "") << "a view model that is gone runs nothing";
}

TEST_F(TokenFixture, ATokenRequestSendsOnlyTheDeviceIdAndStoresTheCheckTime) {
    UserDefaultService::shared().setAuthenConfig({"dev-9", "old", 5});
    auto ok = requestToken(1'700'000'000, 20);
    ASSERT_EQ(ok, true);
    auto seen = backend.requests("/api/v1/auth/access-token");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].header("X-Device-Id"), "dev-9");
    // Only the device id goes out: there is no Authorization header and no body.
    EXPECT_FALSE(seen[0].header("Authorization"));
    EXPECT_TRUE(seen[0].body.empty());
    const auto token = backend.issuedTokens().at(0);
    EXPECT_EQ(stored(), (AuthenConfigModel{"dev-9", token, 1'700'000'000}));
    EXPECT_EQ(AnalyticsClient::jsonLine(AnalyticsClient::shared().events().back()),
              AnalyticsClient::jsonLine({"api_success", AnalyticsParams{{"value", std::string("get_token")}}}));
    EXPECT_FALSE(console.contains(token));
    EXPECT_FALSE(anyEventMentions(token));
}

TEST_F(TokenFixture, RepliesAreReadAsJsonWhateverTheStatus) {
    UserDefaultService::shared().setAuthenConfig({"dev-9", "old", 5});
    const AppError invalidFormat{"Invalid response format", 500, ""};
    struct Case {
        const char* name;
        ScriptedReply reply;
        std::optional<AppError> error;  // none: success with "abc"
    };
    auto html = ScriptedReply::json(200, "<html>oops</html>");
    html.contentType = "text/html";
    // The HTTP status is ignored: a 500 carrying an access_token succeeds. A 401 detail, a number
    // token or a bare JSON string all fail as the same 500 "Invalid response format", while a body
    // served as text/html fails to decode instead. The first case stores "abc", which the failing
    // cases then keep.
    const std::vector<Case> cases = {
        {"token with a server error", ScriptedReply::json(500, R"({"access_token":"abc"})"), std::nullopt},
        {"number token", ScriptedReply::json(200, R"({"access_token":5})"), invalidFormat},
        {"error detail", ScriptedReply::json(401, R"({"detail":"x"})"), invalidFormat},
        {"json text", ScriptedReply::json(200, R"("abc")"), invalidFormat},
        {"html page", html, HttpError::cannotDecode()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.enqueue("/api/v1/auth/access-token", c.reply);
        AnalyticsClient::shared().clearEvents();
        auto ok = requestToken(1'700'000'100);
        ASSERT_TRUE(ok);
        EXPECT_EQ(*ok, !c.error);
        if (!c.error) {
            EXPECT_EQ(stored().token, "abc");
            continue;
        }
        EXPECT_EQ(stored().token, "abc") << "a failure keeps the stored token";
        EXPECT_EQ(lastApiError, makeErrorModel(c.error->code, c.error->localizedDescription()));
        auto events = AnalyticsClient::shared().events();
        // Events are cleared before each case, so a failed request leaves exactly two, the second
        // of them api_error with the code as an integer type.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(AnalyticsClient::jsonLine(events[1]),
                  AnalyticsClient::jsonLine({"api_error", AnalyticsParams{{"value", std::string("get_token")},
                                                                          {"description", c.error->localizedDescription()},
                                                                          {"type", static_cast<long long>(c.error->code)}}}));
    }
    EXPECT_EQ(invalidFormat.localizedDescription(),
              "The operation couldn\u2019t be completed. (Invalid response format error 500.)");
}

TEST_F(TokenFixture, ABaseThatFormsNoAllowedUrlFailsWithoutARequest) {
    // Neither base forms a URL the client accepts. The callback still comes later from the
    // scheduler, exactly once, with a 400 "Invalid URL", and no request reaches the backend.
    for (const char* base : {"not a url", "http://example.com"}) {
        ::setenv("VIRELOOM_API_BASE_URL", base, 1);
        std::optional<AppError> error;
        int calls = 0;
        APIClient::fetchAccessToken("d", [&](std::optional<std::string> token, std::optional<AppError> e) {
            EXPECT_FALSE(token);
            error = e;
            ++calls;
        });
        EXPECT_EQ(calls, 0) << "never inside the call";
        env.runUntil([&] { return calls > 0; });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(error, (AppError{"Invalid URL", 400, ""}));
    }
    EXPECT_TRUE(backend.requests().empty());

    // A view model gone before the reply: nothing is stored, logged or continued.
    std::optional<bool> result;
    ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
    BaseViewModel::requestAccessToken(1, viewModel, [&](bool ok) { result = ok; });
    // The view model is reset before the reply lands: settle runs everything left, yet nothing is
    // continued or stored.
    viewModel.reset();
    ASSERT_TRUE(env.settle());
    EXPECT_FALSE(result);
    EXPECT_TRUE(stored().token.empty());
}

TEST(ApiTime, FastUpToFourSecondsMediumFromFiveToTenElseSlow) {
    struct Case {
        double elapsed;
        const char* value;
    };
    // Between 4 and 5 seconds, and below zero, the value is slow. 4.0 is fast, and 5.0 and 10.0
    // are medium.
    for (const Case& c : {Case{0, "fast"}, Case{4.0, "fast"}, Case{4.5, "slow"}, Case{5.0, "medium"},
                          Case{10.0, "medium"}, Case{10.01, "slow"}, Case{-1, "slow"}})
        EXPECT_EQ(BaseViewModel::apiTimeValue(c.elapsed), c.value) << c.elapsed;

    test::TestEnvironment env;
    const double start = env.scheduler->now();
    // logApiTime measures from `start` to the scheduler's now, which is 4.5 seconds, so the value
    // is slow.
    env.advance(4.5);
    BaseViewModel::logApiTime(start);
    EXPECT_EQ(AnalyticsClient::jsonLine(AnalyticsClient::shared().events().back()),
              AnalyticsClient::jsonLine({"api_time", AnalyticsParams{{"value", std::string("slow")}}}));
}
