#include "StoreFileOps.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace vireloom {

namespace fs = std::filesystem;

namespace {
bool syncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

bool sameFile(const fs::path& a, const fs::path& b) {
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
}  // namespace

StoreFileOps& StoreFileOps::standard() {
    static StoreFileOps ops;
    return ops;
}

bool StoreFileOps::create(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool StoreFileOps::keep(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EEXIST) return false;
    if (sameFile(from, to)) return true;
    errno = EEXIST;
    return false;
}

bool StoreFileOps::copy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) {
        if (ec) errno = ec.value();
        return false;
    }
    return syncPath(to, O_RDONLY);
}

bool StoreFileOps::rename(const fs::path& from, const fs::path& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool StoreFileOps::remove(const fs::path& file) { return ::unlink(file.c_str()) == 0 || errno == ENOENT; }

bool StoreFileOps::syncFile(const fs::path& file) { return syncPath(file, O_RDONLY); }

bool StoreFileOps::syncFolder(const fs::path& folder) {
    return syncPath(folder.empty() ? fs::path(".") : folder, O_RDONLY | O_DIRECTORY);
}

bool StoreFileOps::commit(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace vireloom
