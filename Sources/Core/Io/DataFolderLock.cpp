#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/Console.h"

namespace vireloom {

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto file = folder / fileName;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        Console::log("Data folder lock: cannot open " + file.string() + ": " + std::strerror(errno));
        return;
    }
    // An open-file lock of the whole file, not a process-owned one: it stays with this descriptor and is
    // not dropped when some other code in the process closes another descriptor of the same file.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
    }
    takenByAnother_ = errno == EWOULDBLOCK;
    if (!takenByAnother_) Console::log("Data folder lock: cannot lock " + file.string() + ": " + std::strerror(errno));
    ::close(fd_);
    fd_ = -1;
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace vireloom
