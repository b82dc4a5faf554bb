/*
 * Checks that the HTTP configuration source, chosen when an environment variable names a URL,
 * yields the same decoded configuration as the bundled defaults file. passOver installs a source
 * as the shared service, resets the shared manager, waits for its first pass and captures four
 * published values into a comparable Snapshot. The test takes one pass over the local backend and
 * one over the defaults file and compares them, then checks that a server error surfaces as a
 * failed load.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "DevBackend.h"
#include "Io/Bundle.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Platform/RemoteConfigHttpSource.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Support/Core/LoadedDocument.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {

// Holds the four values compared across sources; the defaulted equality compares them member by
// member, so any value that decodes differently makes the snapshots differ.
struct Snapshot {
    PromptConfigModel prompts;
    ModelConfigModel models;
    std::vector<CountryModel> countries;
    LimitConfigModel limits;
    bool operator==(const Snapshot&) const = default;
};

// Runs the manager's first pass over `source` and takes what it published.
Snapshot passOver(test::TestEnvironment& env, std::shared_ptr<RemoteConfigSource> source) {
    // The service is installed before the manager is reset, so the pass waited for below reads
    // this source.
    RemoteConfigService::setShared(std::make_shared<RemoteConfigService>(std::move(source)));
    auto& manager = RemoteConfigManagerImpl::resetSharedForTesting();
    EXPECT_TRUE(env.runUntil([&] { return manager.didGetConfigValue(); }));
    return {manager.promptConfigValue(), manager.modelConfigValue(), manager.countryListValue(), manager.limitConfigValue()};
}

}  // namespace

TEST(RemoteConfigHttpSource, TheDocumentFromTheBackendGoesThroughTheSameDecodePassAsTheFile) {
    test::TestEnvironment env;
    DevBackend backend;
    ASSERT_TRUE(backend.start());
    // With no URL in the environment the default source is the file source.
    EXPECT_TRUE(std::dynamic_pointer_cast<RemoteConfigFileSource>(RemoteConfigService::defaultSource()));

    // The variable is set only around the defaultSource call and unset right after, so the file
    // pass and later tests see no URL.
    const std::string url = backend.baseURL() + "/remote-config";
    ::setenv("VIRELOOM_REMOTE_CONFIG_URL", url.c_str(), 1);
    auto source = std::dynamic_pointer_cast<RemoteConfigHttpSource>(RemoteConfigService::defaultSource());
    ::unsetenv("VIRELOOM_REMOTE_CONFIG_URL");
    ASSERT_TRUE(source) << "a configured URL is preferred";
    EXPECT_EQ(source->url(), url);

    Snapshot overHttp = passOver(env, source);
    // Exactly one request reached the backend, so the first pass fetched once.
    ASSERT_EQ(backend.requests("/remote-config").size(), 1u);
    Snapshot fromFile = passOver(
        env, std::make_shared<RemoteConfigFileSource>(Bundle::main().resourcesDir() / "RemoteConfigDefaults.json"));
    EXPECT_EQ(overHttp, fromFile);
    // Guards against the two snapshots being equal only because both are empty.
    EXPECT_FALSE(overHttp.prompts.searchText.user.empty());

    // A server error is a failed fetch, not a document.
    backend.enqueue("/remote-config", ScriptedReply::json(500, R"({"detail":"down"})"));
    AppError error;
    EXPECT_FALSE(test::loadDocument(*source, error));
    EXPECT_EQ(error.code, 8004);
}
