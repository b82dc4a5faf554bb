#include "AppPaths.h"

#include <cstdlib>
#include <system_error>

namespace vireloom {

namespace fs = std::filesystem;

namespace {
void makePrivateFolder(const fs::path& p) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) return;
    fs::create_directories(p, ec);
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
}
}  // namespace

fs::path AppPaths::dataFolder() {
    fs::path folder;
    if (const char* home = std::getenv("VIRELOOM_HOME"); home && *home) {
        folder = home;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        folder = fs::path(xdg) / "Vireloom";
    } else if (const char* user = std::getenv("HOME"); user && *user) {
        folder = fs::path(user) / ".local" / "share" / "Vireloom";
    } else {
        folder = fs::temp_directory_path() / "Vireloom";
    }
    makePrivateFolder(folder);
    return folder;
}

fs::path AppPaths::subfolder(const fs::path& relative) {
    fs::path p = dataFolder() / relative;
    makePrivateFolder(p);
    return p;
}

}  // namespace vireloom
