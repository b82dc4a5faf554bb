#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace vireloom {

// The app's resources: a folder of files found by plain name, plus the app-info document
// (AppInfo.json) that holds the app's name, version and configuration.
class Bundle {
public:
    explicit Bundle(std::filesystem::path resourcesDir);
    // VIRELOOM_RESOURCES, else Resources/ next to the executable, else ../share/vireloom from it
    // (the installed layout).
    static const Bundle& main();
    // Tests: main() answers the bundle of `resourcesDir` from now on (the usual one again when none).
    static void setMainForTesting(const std::optional<std::filesystem::path>& resourcesDir);

    const std::filesystem::path& resourcesDir() const { return dir_; }
    // The file's path when `name` is a single plain name of an existing file in the bundle.
    std::optional<std::filesystem::path> path(const std::string& name) const;
    // `name` + "." + `ext`, looked up as above.
    std::optional<std::filesystem::path> path(const std::string& name, const std::string& ext) const;
    std::optional<std::string> readText(const std::string& name) const;
    // A value of AppInfo.json when it is a string.
    std::optional<std::string> infoString(const std::string& key) const;
    // An app setting: the environment variable when set and not empty, else the AppInfo key.
    std::string setting(const std::string& envName, const std::string& infoKey) const;

private:
    std::filesystem::path dir_;
};

// A name that stays inside its own folder: not empty, no separator or NUL, not "." or "..".
bool isPlainFileName(const std::string& name);

}  // namespace vireloom
