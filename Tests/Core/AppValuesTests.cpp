#include <gtest/gtest.h>

#include <fstream>

#include "AppValues.h"
#include "Io/Bundle.h"
#include "Platform/AppConfig.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {
Bundle bundleWithInfo(const std::string& json) {
    auto dir = test::makeTempFolder("vireloom-bundle");
    std::ofstream(dir / "AppInfo.json") << json;
    return Bundle(dir);
}
}  // namespace

TEST(AppValues, LongScreenIsStrictlyNarrowerThanTheClassicShape) {
    EXPECT_FALSE(AppValues::isLongScreen({375, 667}));
    EXPECT_TRUE(AppValues::isLongScreen({393, 852}));
    EXPECT_TRUE(AppValues::isLongScreen({430, 932}));
    EXPECT_FALSE(AppValues::isLongScreen({768, 1024}));
}

TEST(AppValues, NameAndVersionFromTheAppInfo) {
    auto onlyName = bundleWithInfo(R"({"CFBundleName":"Shelf"})");
    EXPECT_EQ(AppValues::displayNameFrom(onlyName), "Shelf");
    EXPECT_EQ(AppValues::versionFrom(onlyName), "Unknown Version");

    auto both = bundleWithInfo(R"({"CFBundleDisplayName":"Shown","CFBundleName":"Shelf","CFBundleShortVersionString":"2.1"})");
    EXPECT_EQ(AppValues::displayNameFrom(both), "Shown");
    EXPECT_EQ(AppValues::versionFrom(both), "2.1");

    auto wrongTypes = bundleWithInfo(R"({"CFBundleDisplayName":5,"CFBundleShortVersionString":1.0})");
    EXPECT_EQ(AppValues::displayNameFrom(wrongTypes), "Vireloom");
    EXPECT_EQ(AppValues::versionFrom(wrongTypes), "Unknown Version");
}

TEST(Bundle, FindsOnlyPlainNamesInsideItsFolder) {
    auto b = bundleWithInfo("{}");
    EXPECT_TRUE(b.path("AppInfo.json"));
    EXPECT_TRUE(b.path("AppInfo", "json"));
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../AppInfo.json", "a/b", std::string("App\0Info.json", 12)})
        EXPECT_FALSE(b.path(bad)) << bad;
}

TEST(Bundle, ShippedAppInfoNamesTheApp) {
    EXPECT_EQ(AppValues::appDisplayName(), "Vireloom");
    EXPECT_NE(AppValues::appVersion(), "Unknown Version");
}

TEST(AppConfig, EnvironmentOverridesTheAppInfoKey) {
    auto bundle = bundleWithInfo(R"({"apiBaseURL":"https://api.example.com","supportEmail":"help@example.com"})");
    ::unsetenv("VIRELOOM_API_BASE_URL");
    EXPECT_EQ(AppConfig::apiBaseURL(bundle), "https://api.example.com");
    ::setenv("VIRELOOM_API_BASE_URL", "http://127.0.0.1:8787", 1);
    EXPECT_EQ(AppConfig::apiBaseURL(bundle), "http://127.0.0.1:8787");
    ::setenv("VIRELOOM_API_BASE_URL", "", 1);  // empty counts as unset
    EXPECT_EQ(AppConfig::apiBaseURL(bundle), "https://api.example.com");
    ::unsetenv("VIRELOOM_API_BASE_URL");
    EXPECT_EQ(AppConfig::supportEmail(bundle), "help@example.com");
    EXPECT_EQ(AppConfig::speechBaseURL(bundle), "");
}

TEST(AppConfig, WithNoBackendConfiguredAnEndpointIsAnErrorThatSaysHowToConfigureOne) {
    ::unsetenv("VIRELOOM_API_BASE_URL");
    for (const char* info : {"{}", R"({"apiBaseURL":""})"}) {
        SCOPED_TRACE(info);
        auto bundle = bundleWithInfo(info);
        const BackendEndpoint endpoint = AppConfig::backendEndpoint(bundle, "/api/v1/chat");
        EXPECT_EQ(endpoint.url, "");
        ASSERT_TRUE(endpoint.error);
        const std::string text = endpoint.error->localizedDescription();
        EXPECT_NE(text.find("VIRELOOM_API_BASE_URL"), std::string::npos) << text;
        EXPECT_NE(text.find("\"apiBaseURL\" in " + (bundle.resourcesDir() / "AppInfo.json").string()),
                  std::string::npos)
            << text;
    }
    auto configured = bundleWithInfo(R"({"apiBaseURL":"https://api.example.com"})");
    const BackendEndpoint endpoint = AppConfig::backendEndpoint(configured, "/api/v1/chat");
    EXPECT_EQ(endpoint.url, "https://api.example.com/api/v1/chat");
    EXPECT_FALSE(endpoint.error);
}

TEST(Bundle, ShippedAppInfoCarriesNoBackendAddress) {
    EXPECT_EQ(Bundle::main().infoString("apiBaseURL"), "");
    EXPECT_EQ(Bundle::main().infoString("speechBaseURL"), "");
    EXPECT_EQ(Bundle::main().infoString("remoteConfigURL"), "");
}
