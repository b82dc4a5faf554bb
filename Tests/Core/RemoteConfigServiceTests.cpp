/*
 * Tests the configuration service over a local file source: fetching and activating, typed reads
 * of activated values, keeping those values in a file in the home directory, change listening,
 * rejection of documents that are not objects, and writes that fail on a full disk.
 * Fixture::makeService builds a service over the test's file. fetchAndActivate chains activate
 * inside a successful fetch's callback and runs the environment until one of them reports back.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "Platform/RemoteConfigFileSource.h"
#include "Platform/RemoteConfigService.h"
#include "Support/Core/FileFaults.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {
struct Fixture {
    test::TestEnvironment env;
    std::filesystem::path file = env.home / "config.json";
    void write(const std::string& text) { std::ofstream(file) << text; }
    std::shared_ptr<RemoteConfigService> makeService() {
        auto s = std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(file, 2.0));
        s->setConfigSettings({0});
        return s;
    }
    // Fetch then activate; returns whether both succeeded.
    bool fetchAndActivate(RemoteConfigService& s) {
        // done ends the wait on either path, but only activate sets ok, so a failed fetch returns
        // false.
        bool done = false, ok = false;
        s.fetch(1800, [&](RemoteConfigFetchStatus status, std::optional<AppError> err) {
            if (err || status != RemoteConfigFetchStatus::success) {
                done = true;
                return;
            }
            s.activate([&](bool, std::optional<AppError> e) {
                ok = !e;
                done = true;
            });
        });
        // The result of runUntil is ignored; if nothing reports, ok stays false.
        env.runUntil([&] { return done; });
        return ok;
    }
};
}  // namespace

TEST(RemoteConfigService, ActivatedValuesReadAsTextDataOrBoolAndSurviveARelaunch) {
    Fixture f;
    f.write(R"({"onboarding_configs":"onboarding_v1","is_using_local_key":true,"limit_configs":{"load_more":10}})");
    {
        auto service = f.makeService();
        EXPECT_EQ(service->configValue("onboarding_configs").stringValue(), "");  // fetched, not yet active
        ASSERT_TRUE(f.fetchAndActivate(*service));
        EXPECT_EQ(service->configValue("onboarding_configs").stringValue(), "onboarding_v1");
        EXPECT_TRUE(service->configValue("is_using_local_key").boolValue());
        // An object value reads back as its JSON text.
        EXPECT_EQ(service->configValue("limit_configs").dataValue(), R"({"load_more":10})");
        // A key absent from the document reads as an empty string.
        EXPECT_EQ(service->configValue("missing").stringValue(), "");
    }
    // The kept values file must be readable and writable by its owner only.
    struct stat st {};
    ASSERT_EQ(::stat((f.env.home / "remote_config.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    std::filesystem::remove(f.file);
    auto relaunched = f.makeService();
    // The relaunched service reads the kept values before any fetch.
    EXPECT_TRUE(relaunched->hasActiveValues());
    EXPECT_EQ(relaunched->configValue("onboarding_configs").stringValue(), "onboarding_v1");
    EXPECT_FALSE(f.fetchAndActivate(*relaunched));  // the source is gone: the fetch fails
    EXPECT_EQ(relaunched->configValue("onboarding_configs").stringValue(), "onboarding_v1");
}

TEST(RemoteConfigService, ListenerReportsOnlyWhenTheDocumentChanges) {
    Fixture f;
    f.write(R"({"a":"1"})");
    auto service = f.makeService();
    int updates = 0;
    // Counts only reports without an error.
    auto reg = service->addOnConfigUpdateListener([&](std::optional<AppError> err) {
        if (!err) ++updates;
    });
    // Three poll intervals over the unchanged file raise nothing.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(f.env.settle());
        f.env.advance(2);
    }
    EXPECT_EQ(updates, 0);
    f.write(R"({"a":"2"})");
    // Polls read the file off the main thread: each round lands before the next.
    for (int i = 0; i < 50 && updates == 0; ++i) {
        f.env.advance(2);
        ASSERT_TRUE(f.env.settle());
    }
    ASSERT_EQ(updates, 1);
    bool activated = false;
    // The listener only reports the change; activate must still run before the new value reads
    // back.
    service->activate([&](bool changed, std::optional<AppError>) { activated = changed; });
    f.env.runUntil([&] { return activated; });
    EXPECT_EQ(service->configValue("a").stringValue(), "2");
    // After disposal a further change is no longer reported.
    reg.dispose();
    f.write(R"({"a":"3"})");
    f.env.advance(4);
    ASSERT_TRUE(f.env.settle());
    EXPECT_EQ(updates, 1);
}

TEST(RemoteConfigService, ADocumentThatIsNotAnObjectFailsTheFetch) {
    Fixture f;
    f.write("not json");
    auto service = f.makeService();
    EXPECT_FALSE(f.fetchAndActivate(*service));
    // A failed fetch leaves nothing active.
    EXPECT_FALSE(service->hasActiveValues());
}

TEST(RemoteConfigService, AFullDiskLeavesTheKeptValuesAsTheyWereAndNoTemporaryFile) {
    Fixture f;
    const auto kept = f.env.home / "remote_config.json";
    const auto temporary = f.env.home / "remote_config.json.tmp";
    f.write(R"({"a":"1"})");
    {
        // Full from the start: nothing is kept, and nothing half-written either.
        auto service = f.makeService();
        // FileSizeLimit(0) makes writes fail while it is in scope.
        test::FileSizeLimit full(0);
        // Activation still succeeds and serves the value from memory although it could not be kept
        // on disk.
        EXPECT_TRUE(f.fetchAndActivate(*service));
        EXPECT_EQ(service->configValue("a").stringValue(), "1");
        EXPECT_FALSE(std::filesystem::exists(kept));
        EXPECT_FALSE(std::filesystem::exists(temporary));
    }
    auto service = f.makeService();
    ASSERT_TRUE(f.fetchAndActivate(*service));
    f.write(R"({"a":"2"})");
    {
        test::FileSizeLimit full(0);
        EXPECT_TRUE(f.fetchAndActivate(*service));
        EXPECT_EQ(service->configValue("a").stringValue(), "2");
    }
    EXPECT_FALSE(std::filesystem::exists(temporary));
    // A new service reads the disk, which still holds 1 from the activation before the limit.
    EXPECT_EQ(f.makeService()->configValue("a").stringValue(), "1") << "the last values that could be kept";
}
