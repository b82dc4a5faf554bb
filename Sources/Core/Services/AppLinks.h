#pragma once
#include <string>

namespace vireloom {

// The app's outside links, all app configuration (AppInfo.json, each overridable by an environment
// variable): its store page, which the settings page shares, and the maker's legal and contact pages.
struct AppLinks {
    static std::string storePage();
    static std::string termsOfUse();
    static std::string privacyPolicy();
    static std::string contact();
};

}  // namespace vireloom
