/*
 * Checks AnalyticService's logging into the test home's Logs/analytics.jsonl, the in-memory
 * AnalyticsClient and the console, and checks that each listed event name maps to a case and back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Services/AnalyticService.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {
std::vector<nlohmann::json> loggedLines(const std::filesystem::path& home) {
    std::ifstream in(home / "Logs" / "analytics.jsonl");
    std::vector<nlohmann::json> out;
    // There is one JSON object per line; a line that is not JSON throws and fails the test.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}
}  // namespace

TEST(AnalyticService, FirstOpenHasNoParameterDictionaryAndIntegersStayNumbers) {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    AnalyticService::logEvent(AnalyticService::Event::mv_first_open);
    AnalyticService::logEvent("api_error", {{"value", std::string("get_data")}, {"description", std::string("x")}, {"type", 401LL}});

    auto lines = loggedLines(env.home);
    ASSERT_EQ(lines.size(), 2u);
    // An event without parameters is written with its name alone, with no parameters key.
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"name":"mv_first_open"})"));
    EXPECT_EQ(lines[1]["name"], "api_error");
    // A long long value is written as a JSON integer, not as a string or a float.
    EXPECT_TRUE(lines[1]["parameters"]["type"].is_number_integer());
    EXPECT_EQ(lines[1]["parameters"]["type"], 401);

    auto events = AnalyticsClient::shared().events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].params.has_value());
    // The console line has its own format, listing parameters in brackets in the order they were
    // given.
    EXPECT_EQ(console.lines()[0], "EVENT TRACKING: ====> EVEN: mv_first_open");
    EXPECT_EQ(console.lines()[1],
              R"(EVENT TRACKING: ====> EVEN: api_error ====> PARAM: ["value": "get_data", "description": "x", "type": 401])");
}

TEST(AnalyticService, RawValuesEqualCaseNamesBothWays) {
    for (auto raw : {"mv_first_open", "api_request", "api_success", "api_time", "api_error", "api_request_text2speech",
                     "select_category", "select_collection"}) {
        auto event = AnalyticService::eventFromRawValue(raw);
        ASSERT_TRUE(event) << raw;
        EXPECT_EQ(AnalyticService::rawValue(*event), raw);
    }
    // An unknown name gives no event rather than a default.
    EXPECT_FALSE(AnalyticService::eventFromRawValue("unknown"));
}
