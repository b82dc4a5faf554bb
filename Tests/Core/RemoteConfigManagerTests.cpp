/*
 * Tests the configuration manager's pass over a file the test writes into a temporary home: what
 * it publishes, how it repairs stored user choices and seeds the suggestion counter, and how it
 * behaves when one key or the whole source fails. Fixture::start wraps a file source in a shared
 * service and resets the shared manager. passes counts completed passes by the console line each
 * one prints, and waitForPasses runs the environment until that count is reached. Tests that start
 * twice reuse the same home, so values activated by one start are visible to the next.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "Io/Bundle.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;
using nlohmann::json;

namespace {

// A manager over a configuration file of the test's own.
struct Fixture {
    test::TestEnvironment env;
    test::ConsoleCapture console;
    // The file is only named here; tests that never write it run against a missing source.
    std::filesystem::path file = env.home / "remote.json";
    std::shared_ptr<RemoteConfigService> service;

    // Each call rewrites the whole file; the temporary ofstream is closed at the end of the
    // statement, so the text is on disk before the next line.
    void write(const json& doc) { std::ofstream(file) << doc.dump(); }
    void writeText(const std::string& text) { std::ofstream(file) << text; }
    KeyValueStore& store() { return UserDefaultService::shared().keyValueStore(); }

    RemoteConfigManagerImpl& start() {
        // The realtime test advances the clock in steps of the same 2.0 passed to the file source
        // here.
        service = std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(file, 2.0));
        RemoteConfigService::setShared(service);
        auto& manager = RemoteConfigManagerImpl::resetSharedForTesting();
        return manager;
    }
    // The console keeps every line, so the count grows across starts of one Fixture; that is why
    // later waits ask for 2 or 3 passes.
    int passes() {
        auto lines = console.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), "RC LOAD DONE!!!"));
    }
    // On timeout the whole console text is attached, showing what the manager printed before it
    // stalled.
    void waitForPasses(int n) { ASSERT_TRUE(env.runUntil([&] { return passes() >= n; })) << console.text(); }
};

// A minimal document: limits, summary options whose first format and length ids are f1 and l1, an
// empty tone list and two countries with en first.
json limitsAndOptions() {
    return {
        {"limit_configs", {{"load_more", 10}, {"input_search", 50}, {"book_recently_count", 2}, {"update_suggestion_request_count", 3}}},
        {"options_summarize",
         {{"format", {{{"id", "f1"}, {"title", "F"}, {"value", "detail"}}}},
          {"length", {{{"id", "l1"}, {"title", "L"}, {"value", "short"}}}},
          {"tone", json::array()}}},
        {"country_configs", {{{"id", "en"}, {"language", "English"}}, {{"id", "vi"}, {"language", "Vietnamese"}}}},
    };
}

}  // namespace

TEST(RemoteConfigManager, PassPublishesSeedsTheCounterAndRepairsTheStoredChoice) {
    Fixture f;
    // A stored counter of 0 and a stored choice with an unknown format, an empty length and an
    // unknown language.
    f.store().setText("updateSuggestionRequestCount", "0");
    f.store().setText("optionsSum", R"({"sumFormat":"f9","sumLength":"","tone":"","language":"xx"})");
    f.write(limitsAndOptions());
    auto& manager = f.start();
    // False before any pass, so the true checked later proves the pass set it.
    EXPECT_FALSE(manager.didGetConfigPublisher.value());
    f.waitForPasses(1);

    // The stored 0 is replaced by the remote update_suggestion_request_count of 3.
    EXPECT_EQ(f.store().text("updateSuggestionRequestCount"), "3");
    auto options = UserDefaultService::shared().optionsSum();
    // Worked result: format f9 is kept though the list only has f1, the empty length becomes the
    // first length l1, tone stays empty because the tone list is empty, and language xx becomes
    // the first country en.
    EXPECT_EQ(options, (OptionsSumModel{"f9", "l1", "", "en"}));
    // loadMoreCount is a global taken from limit_configs.load_more, 10 here.
    EXPECT_EQ(loadMoreCount.load(), 10);
    EXPECT_TRUE(manager.didGetConfigPublisher.value());
    EXPECT_TRUE(remoteConfigLoaded.load());
    EXPECT_EQ(manager.lengthConfigPublisher.value().size(), 1u);
    EXPECT_EQ(manager.countryListValue().back().language, "Vietnamese");
}

TEST(RemoteConfigManager, StoredCounterOtherThanZeroStaysAndAnAbsentOneStaysAbsent) {
    // Once with a stored 2 and once with nothing stored: only a stored 0 is replaced, so both read
    // back as they were.
    for (std::optional<std::string> stored : {std::optional<std::string>("2"), std::optional<std::string>()}) {
        Fixture f;
        if (stored) f.store().setText("updateSuggestionRequestCount", *stored);
        f.write(limitsAndOptions());
        f.start();
        f.waitForPasses(1);
        EXPECT_EQ(f.store().text("updateSuggestionRequestCount"), stored);
    }
}

TEST(RemoteConfigManager, AKeyThatFailsKeepsItsRelayAndThePassStillEnds) {
    Fixture f;
    json doc = limitsAndOptions();
    // A string where an object is expected, so this key alone fails to decode.
    doc["api_endpoint_configs"] = "not json";
    doc["api_key_config"] = {{"text2speech", "sk-SECRET-123"}};
    doc["model_configs"] = {{"main", "m"}, {"search", "s"},
                            {"text2speech", {{"voice", "v"}, {"style", 0}, {"speed", 1}, {"stability", 0.5}, {"similarity_boost", 0.75}}}};
    doc["onboarding_configs"] = "onboarding_v2";
    f.write(doc);
    auto& manager = f.start();
    f.waitForPasses(1);
    // The failed key leaves its relay at the empty default while every other key still publishes.
    EXPECT_EQ(manager.apiEndpointConfigValue().text2speech, "");
    EXPECT_EQ(manager.apiKeyConfigValue().text2speech, "sk-SECRET-123");
    EXPECT_EQ(manager.modelConfigValue().search, "s");
    EXPECT_EQ(manager.onboardingConfigValue(), "onboarding_v2");
    EXPECT_TRUE(manager.didGetConfigValue());
    // The failure is logged with an Error prefix, yet the key value from the document never
    // reaches the console.
    EXPECT_TRUE(f.console.contains("Error: "));
    EXPECT_FALSE(f.console.contains("sk-SECRET-123"));
}

TEST(RemoteConfigManager, AnUnreadableSourceStillEndsOverTheLastActivatedValues) {
    Fixture f;
    f.write({{"onboarding_configs", "onboarding_v1"}});
    f.start();
    f.waitForPasses(1);
    // Next launch: the source is gone, the activated values remain.
    std::filesystem::remove(f.file);
    auto& manager = f.start();
    f.waitForPasses(2);
    // The second start has no file, so onboarding_v1 can only come from the values activated by
    // the first start.
    EXPECT_EQ(manager.onboardingConfigValue(), "onboarding_v1");
    EXPECT_TRUE(manager.didGetConfigValue());
    // The pass ran over the activated values; this launch's fetch, on its own thread, fails only after
    // it. The source comes back once it has (a fetch still reading would meet the file half written).
    ASSERT_TRUE(f.env.runUntil([&] { return f.console.contains("RC FETCH FAILED"); })) << f.console.text();
    // Once the source is back, a retry fetches it.
    f.write({{"onboarding_configs", "onboarding_v2"}});
    // Called only after the earlier fetch has reported its failure, so the retry starts a fresh
    // fetch over the rewritten file.
    manager.retryFetchIfNeeded();
    f.waitForPasses(3);
    EXPECT_EQ(manager.onboardingConfigValue(), "onboarding_v2");
}

TEST(RemoteConfigManager, AnOfflineFirstLaunchRunsOnTheBundledDefaultsUntilAFetchSucceeds) {
    Fixture f;  // no source file and nothing activated before
    auto& manager = f.start();
    f.waitForPasses(1);
    // With nothing written or activated, onboarding_v1 comes from the bundled defaults.
    EXPECT_EQ(manager.onboardingConfigValue(), "onboarding_v1");
    EXPECT_FALSE(manager.countryListValue().empty());
    EXPECT_FALSE(manager.categoryConfigPublisher.value().empty());
    // The source answers later: its values replace the defaults.
    f.write({{"onboarding_configs", "onboarding_v2"}, {"country_configs", json::array()}});
    manager.retryFetchIfNeeded();
    f.waitForPasses(2);
    EXPECT_EQ(manager.onboardingConfigValue(), "onboarding_v2");
    EXPECT_TRUE(manager.countryListValue().empty());
}

TEST(RemoteConfigManager, RealtimeUpdatesRunAPassOnlyAfterTheFirstLaunch) {
    // On a first launch no realtime listener is registered, so a later file change never runs a
    // pass; otherwise a poll picks up the change and runs a second pass.
    for (bool firstLaunch : {true, false}) {
        Fixture f;
        UserDefaultService::shared().setIsFirstLaunch(firstLaunch);
        f.write({{"onboarding_configs", "a"}});
        auto& manager = f.start();
        EXPECT_EQ(manager.hasRealtimeListener(), !firstLaunch);
        f.waitForPasses(1);
        // One poll interval plus a settle lets the first poll read the old document before the
        // file changes.
        f.env.advance(2);
        ASSERT_TRUE(f.env.settle());
        f.write({{"onboarding_configs", "b"}});
        // Polls read the file off the main thread: each round lands before the next.
        for (int i = 0; i < (firstLaunch ? 3 : 50) && f.passes() < 2; ++i) {
            f.env.advance(2);
            ASSERT_TRUE(f.env.settle());
        }
        EXPECT_EQ(f.passes(), firstLaunch ? 1 : 2);
        EXPECT_EQ(manager.onboardingConfigValue(), firstLaunch ? "a" : "b");
        EXPECT_EQ(f.console.contains("RC REALTIME"), !firstLaunch);
    }
}

TEST(RemoteConfigManager, BundledDefaultsDecodeEveryKeyAndPromptsCarryTheirPlaceholders) {
    Fixture f;
    // Reads the bundled defaults directly through the same fixture, so any key that fails to
    // decode shows up as a logged error.
    f.file = Bundle::main().resourcesDir() / "RemoteConfigDefaults.json";
    auto& manager = f.start();
    f.waitForPasses(1);
    EXPECT_FALSE(f.console.contains("Error: ")) << f.console.text();
    EXPECT_FALSE(manager.countryListValue().empty());
    EXPECT_FALSE(manager.categoryListValue().empty());
    auto formats = manager.formatListValue();
    std::set<std::string> values;
    for (auto& fm : formats) values.insert(fm.value);
    // Exactly detail and key_idea, the two summary prompt kinds checked below.
    EXPECT_EQ(values, (std::set<std::string>{"detail", "key_idea"}));
    EXPECT_GT(manager.limitConfigValue().loadMore, 0);

    auto prompts = manager.promptConfigValue();
    const std::vector<std::string> chapter = {"replace_chapter_title", "replace_book_title", "replace_book_author",
                                              "replace_language", "replace_tone", "replace_length"};
    const std::vector<std::pair<RoleModel, std::vector<std::string>>> kinds = {
        {prompts.searchText, {"replace_user_input", "replace_loadmore"}},
        {prompts.searchCategory, {"replace_category", "replace_loadmore"}},
        {prompts.loadMore, {"replace_loadmore"}},
        {prompts.suggestionBook, {"replace_book_titles"}},
        {prompts.getBook, {"replace_book_title", "replace_book_author", "replace_language"}},
        {prompts.sumDetailChapter, chapter},
        {prompts.sumKeyIdeaChapter, chapter},
    };
    // Each role needs a non-empty system text and every listed placeholder somewhere in its user
    // text; a failure prints the user text and the missing placeholder.
    for (auto& [role, placeholders] : kinds) {
        EXPECT_FALSE(role.system.empty());
        for (auto& p : placeholders) EXPECT_NE(role.user.find(p), std::string::npos) << role.user << " lacks " << p;
    }
}
