#include "StoreFileOps.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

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

// Every byte of `in` from where it stands into `out`: in the kernel, or through a buffer where the
// kernel refuses at once. False with the errno of the call that failed: a write cut short by a full
// disk is followed by one that says so.
bool copyBytes(int in, int out) {
    for (bool first = true;; first = false) {
        const ssize_t sent = ::sendfile(out, in, nullptr, 1 << 30);
        if (sent == 0) return true;
        if (sent > 0 || errno == EINTR) continue;
        if (first && (errno == EINVAL || errno == ENOSYS)) break;
        return false;
    }
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t at = 0; at < got;) {
            const ssize_t put = ::write(out, buffer.data() + at, static_cast<std::size_t>(got - at));
            if (put > 0) at += put;
            else if (put < 0 && errno == EINTR) continue;
            else {
                if (put == 0) errno = EIO;
                return false;
            }
        }
    }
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
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    // The copy is the app's own, to be opened for writing, whatever mode the file had: private to the
    // user (0600), also over a file that was there and whatever the umask took off (a file system
    // without modes keeps its own).
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    struct stat made {};
    if (out >= 0 && ::fstat(out, &made) == 0 && (made.st_mode & 07777) != 0600) ::fchmod(out, 0600);
    bool copied = out >= 0 && copyBytes(in, out) && ::fsync(out) == 0;
    int error = errno;
    ::close(in);
    // Some file systems tell of a write that failed only when the file is closed.
    if (out >= 0 && ::close(out) != 0 && copied) {
        copied = false;
        error = errno;
    }
    errno = error;
    return copied;
}

bool StoreFileOps::rename(const fs::path& from, const fs::path& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool StoreFileOps::remove(const fs::path& file) { return ::unlink(file.c_str()) == 0 || errno == ENOENT; }

bool StoreFileOps::syncFile(const fs::path& file) { return syncPath(file, O_RDONLY); }

bool StoreFileOps::syncFolder(const fs::path& folder) {
    return syncPath(folder.empty() ? fs::path(".") : folder, O_RDONLY | O_DIRECTORY);
}

bool StoreFileOps::commit(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace vireloom
