#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vireloom {

namespace {
// Why the lock file open as `fd` cannot be the folder's lock: only a plain file of this user is. One
// of another user (or a link, a folder...) is not this user's to trust: its owner may remove it, or
// hold it for as long as they like.
std::string lockFileProblem(int fd, const std::string& file) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return "cannot read " + file + ": " + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return file + " is not a plain file";
    if (st.st_uid != ::geteuid()) return file + " belongs to another user";
    return {};
}

std::string openProblem(int error, const std::string& file) {
    switch (error) {
    case EISDIR: return file + " is a folder";
    case ELOOP: return file + " is a symbolic link";
    default: return "cannot open " + file + ": " + std::strerror(error);
    }
}
}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string file = (folder / fileName).string();
    // Never through a link, and never anything but a plain file of this user. Read only: a lock needs no
    // more, and a folder the app may only read (its store then read-only) is still held.
    fd_ = ::open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        problem_ = openProblem(errno, file);
        return;
    }
    problem_ = lockFileProblem(fd_, file);
    // An open-file lock of the whole file, not a process-owned one: it stays with this descriptor and is
    // not dropped when some other code in the process closes another descriptor of the same file.
    if (problem_.empty()) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        takenByAnother_ = errno == EWOULDBLOCK;
        if (!takenByAnother_) problem_ = "cannot lock " + file + ": " + std::strerror(errno);
    }
    ::close(fd_);
    fd_ = -1;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vireloom
