#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "Platform/AppError.h"
#include "ProcessStart.h"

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
        diskFull_ = AppError::isDiskFullErrno(errno);
        problem_ = openProblem(errno, file);
        return;
    }
    problem_ = lockFileProblem(fd_, file);
    // An open-file lock of the whole file, not a process-owned one: it stays with this descriptor and is
    // not dropped when some other code in the process closes another descriptor of the same file.
    if (problem_.empty()) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            say("running");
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

bool DataFolderLock::waitForHolder(std::chrono::milliseconds limit, const std::function<bool()>& keepWaiting) {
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
    const auto until = std::chrono::steady_clock::now() + limit;
    const std::chrono::milliseconds asked = keepWaiting ? std::chrono::milliseconds(25) : limit;
    const auto finished = [&] { return wait->finished; };
    bool taken = false;
    while (!taken && !wait->done.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + asked), finished)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        lock.unlock();
        const bool goOn = !keepWaiting || keepWaiting();
        // What made it stop (the holder's word gone with its process) may have come after the lock was
        // let go: free now, it is taken on this object's own descriptor, as the helper's copy would take it.
        taken = !goOn && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
        lock.lock();
        if (!goOn && !taken) return false;
    }
    if (!taken && wait->error != 0) return false;
    takenByAnother_ = false;
    held_ = true;
    say("running");
    return true;
}

void DataFolderLock::say(const char* word) {
    if (!held_) return;
    const auto pid = static_cast<long long>(::getpid());
    const std::string line = std::to_string(pid) + " " + processStart(pid) + " " + word + "\n";
    // A reader that comes between the two calls reads the new line, then what is left of the old one,
    // which it does not read: a word ends with its line. A word is written over the one before, in the
    // room that one has (a word no longer than an earlier holder's needs no new room); where the disk had
    // no room for the first word at all (a newcomer's full disk) the file stays empty, and a later start
    // waits for its silent holder as for an ending one.
    if (::pwrite(fd_, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size())) return;
    [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(line.size()));
}

void DataFolderLock::markEnding() { say("ending"); }

DataFolderLock::Holder DataFolderLock::holder() const {
    if (!takenByAnother_ || fd_ < 0) return Holder::unknown;
    char buffer[128];
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, 0);
    if (n < 0) return Holder::unknown;
    const std::string text(buffer, static_cast<std::size_t>(n));
    if (text.empty()) return Holder::silent;
    const auto end = text.find('\n');
    if (end == std::string::npos) return Holder::unknown;  // half a line
    std::istringstream fields(text.substr(0, end));
    long long pid = 0;
    std::string start, word;
    if (!(fields >> pid >> start >> word) || pid <= 0) return Holder::unknown;
    // Only the word of a process that still runs: the number alone may have passed to another one since.
    if (processStart(pid) != start) return Holder::unknown;
    if (word == "running") return Holder::running;
    if (word == "ending") return Holder::ending;
    return Holder::unknown;
}

DataFolderLock::~DataFolderLock() {
    // Letting go while the process goes on: nothing is said of it any more.
    if (held_) {
        [[maybe_unused]] const int cut = ::ftruncate(fd_, 0);
    }
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vireloom
