/*
 * Finds the app's resource folder and reads named files from it. main() picks the folder once,
 * from VIRELOOM_RESOURCES, else beside the program or under its install prefix, unless a test has
 * set another. Lookups take plain file names only, and infoString reads keys of AppInfo.json,
 * which setting puts after an environment variable.
 */
#include "Bundle.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "JsonText.h"

namespace vireloom {

namespace fs = std::filesystem;

namespace {
// Where an installed program (<prefix>/bin/vireloom) finds its resources.
const char* const kInstalledResources = "../share/vireloom";

// Checked at each main() call before the real bundle, so a test's choice replaces it at once.
std::atomic<const Bundle*> bundleForTesting{nullptr};
}  // namespace

bool isPlainFileName(const std::string& name) {
    // Names with a separator or NUL, and "." or "..", are refused, so a lookup never leaves the
    // resource folder.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

Bundle::Bundle(fs::path resourcesDir) : dir_(std::move(resourcesDir)) {}

const Bundle& Bundle::main() {
    if (const Bundle* chosen = bundleForTesting.load(std::memory_order_acquire)) return *chosen;
    // A function-local static, so it is built once on first use, even with several threads
    // calling.
    static const Bundle bundle = [] {
        if (const char* env = std::getenv("VIRELOOM_RESOURCES"); env && *env) return Bundle(env);
        char buf[4096];
        // readlink does not end the string with NUL, so only the `n` bytes it reports are used; on
        // failure the current folder stands in.
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        fs::path exeDir = n > 0 ? fs::path(std::string(buf, static_cast<size_t>(n))).parent_path() : fs::current_path();
        // In the build folder the resources lie beside the program; installed, under <prefix>/share.
        std::error_code ec;
        // The installed folder is taken only when no Resources folder exists beside the program
        // and it does; otherwise Resources is kept even when missing.
        if (!fs::is_directory(exeDir / "Resources", ec) && fs::is_directory(exeDir / kInstalledResources, ec))
            return Bundle((exeDir / kInstalledResources).lexically_normal());
        return Bundle(exeDir / "Resources");
    }();
    return bundle;
}

void Bundle::setMainForTesting(const std::optional<fs::path>& resourcesDir) {
    // Each one lives as long as the process: a reference that main() gave out never dangles.
    static std::mutex mutex;
    // Bundles are kept and never freed, so a reference from an earlier main() call still points at
    // a live object.
    static std::vector<std::unique_ptr<Bundle>> made;
    std::lock_guard lock(mutex);
    if (!resourcesDir) {
        bundleForTesting.store(nullptr, std::memory_order_release);
        return;
    }
    made.push_back(std::make_unique<Bundle>(*resourcesDir));
    bundleForTesting.store(made.back().get(), std::memory_order_release);
}

std::optional<fs::path> Bundle::path(const std::string& name) const {
    if (!isPlainFileName(name)) return std::nullopt;
    fs::path p = dir_ / name;
    std::error_code ec;
    // Missing files, folders and errors from the check all give nothing.
    if (!fs::is_regular_file(p, ec)) return std::nullopt;
    return p;
}

std::optional<fs::path> Bundle::path(const std::string& name, const std::string& ext) const {
    if (!isPlainFileName(name)) return std::nullopt;
    // The base name is checked before the extension is added; the combined name is checked again
    // inside the call.
    return path(name + "." + ext);
}

std::optional<std::string> Bundle::readText(const std::string& name) const {
    auto p = path(name);
    if (!p) return std::nullopt;
    // Binary mode keeps the file's bytes unchanged.
    std::ifstream in(*p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<std::string> Bundle::infoString(const std::string& key) const {
    // AppInfo.json is read and parsed anew on every call.
    auto text = readText("AppInfo.json");
    if (!text) return std::nullopt;
    auto doc = JsonText::parse(*text);
    if (!doc.is_object()) return std::nullopt;
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::string Bundle::setting(const std::string& envName, const std::string& infoKey) const {
    // An empty variable counts as unset; with no value in AppInfo.json either, the result is
    // empty.
    if (const char* env = std::getenv(envName.c_str()); env && *env) return env;
    return infoString(infoKey).value_or("");
}

}  // namespace vireloom
