#include "AppPaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "Platform/AppError.h"

namespace vireloom {

namespace fs = std::filesystem;

namespace {
// Why `p` could not be made, if it could not.
std::error_code makePrivateFolder(const fs::path& p) {
    std::error_code ec;
    if (fs::is_directory(p, ec)) return {};
    fs::create_directories(p, ec);
    if (ec) return ec;
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::replace, ec);
    return {};
}

// The folder in the shared temporary folder is anyone's to make first: it is used only when it is
// this user's own private folder itself, not a link to one. Checked on the folder found after making
// it, without following a link.
AppPaths::DataFolder sharedFolder(const fs::path& p) {
    const auto refused = [&p](std::string why) { return AppPaths::DataFolder{p, std::move(why)}; };
    if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) {
        const int error = errno;
        return {p, "cannot make " + p.string() + ": " + std::strerror(error), AppError::isDiskFullErrno(error)};
    }
    const int fd = ::open(p.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return refused("cannot open " + p.string() + ": " + std::strerror(errno));
    struct stat st {};
    const int statted = ::fstat(fd, &st);
    const int statError = errno;
    ::close(fd);
    if (statted != 0) return refused("cannot read " + p.string() + ": " + std::strerror(statError));
    if (S_ISLNK(st.st_mode)) return refused(p.string() + " is a symbolic link");
    if (!S_ISDIR(st.st_mode)) return refused(p.string() + " is not a folder");
    if (st.st_uid != ::geteuid()) return refused(p.string() + " belongs to another user");
    if ((st.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return refused(p.string() + " is open to other users (mode " + mode + ")");
    }
    return {p, {}};
}

// `p` with its symbolic links resolved, once it exists; as given (made absolute) while it does not.
fs::path resolved(const fs::path& p) {
    std::error_code ec;
    fs::path real = fs::canonical(p, ec);
    if (!ec) return real;
    real = fs::absolute(p, ec);
    return ec ? p : real.lexically_normal();
}
}  // namespace

AppPaths::DataFolder AppPaths::findDataFolder() {
    fs::path folder;
    if (const char* home = std::getenv("VIRELOOM_HOME"); home && *home) {
        folder = home;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        folder = fs::path(xdg) / "Vireloom";
    } else if (const char* user = std::getenv("HOME"); user && *user) {
        folder = fs::path(user) / ".local" / "share" / "Vireloom";
    } else {
        std::error_code ec;
        const fs::path temp = fs::temp_directory_path(ec);
        if (ec) return {"Vireloom", "there is no temporary folder (" + ec.message() + ")"};
        // The temporary folder itself may be reached through a link; the folder in it may not.
        return sharedFolder(resolved(temp) / "Vireloom");
    }
    if (const std::error_code ec = makePrivateFolder(folder))
        return {resolved(folder), "cannot make " + folder.string() + ": " + ec.message(),
                AppError::isDiskFullErrno(ec.value())};
    return {resolved(folder), {}};
}

fs::path AppPaths::dataFolder() { return findDataFolder().path; }

fs::path AppPaths::subfolder(const fs::path& relative) {
    fs::path p = dataFolder() / relative;
    makePrivateFolder(p);
    return p;
}

}  // namespace vireloom
