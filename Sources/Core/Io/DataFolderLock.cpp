#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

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
    // Never through a link, and never anything but a plain file of this user. Open for writing: on NFS
    // (and SMB) an exclusive flock is a byte-range lock, which needs a descriptor open for writing.
    // Without blocking: opening a FIFO by that name would wait for a writer for ever.
    constexpr int flags = O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | flags, 0600);
    if (fd_ < 0 && (errno == EACCES || errno == EROFS)) {
        // A folder (or a lock file) this user may only read: a lock read-only is all there can be.
        const int writeError = errno;
        fd_ = ::open(file.c_str(), O_RDONLY | flags);
        // No lock file, and none can be made: no app of this user can write in the folder either.
        if (fd_ < 0 && errno == ENOENT) {
            readOnlyFolder_ = true;
            return;
        }
        if (fd_ < 0) errno = writeError;
    }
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
        // Kept open while another process holds the folder: a start may wait for it to let go.
        if (takenByAnother_) return;
        problem_ = "cannot lock " + file + ": " + std::strerror(errno);
    }
    ::close(fd_);
    fd_ = -1;
}

bool DataFolderLock::waitForHolder(std::chrono::milliseconds limit) {
    if (!takenByAnother_ || fd_ < 0) return held_;
    // The lock belongs to the open file, which the helper's copy of the descriptor shares: once it is
    // taken, closing the copy keeps it while this object's descriptor stays open, and frees it when this
    // object has gone meanwhile (the limit passed first).
    const int copy = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return false;
    struct Wait {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        int error = 0;
    };
    auto wait = std::make_shared<Wait>();
    std::thread([wait, copy] {
        int result;
        do result = ::flock(copy, LOCK_EX);
        while (result != 0 && errno == EINTR);
        const int error = result == 0 ? 0 : errno;
        ::close(copy);
        {
            std::lock_guard lock(wait->mutex);
            wait->finished = true;
            wait->error = error;
        }
        wait->done.notify_all();
    }).detach();
    std::unique_lock lock(wait->mutex);
    if (!wait->done.wait_for(lock, limit, [&] { return wait->finished; }) || wait->error != 0) return false;
    takenByAnother_ = false;
    held_ = true;
    return true;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vireloom
