#include "FileFaults.h"

#include <sys/fsuid.h>
#include <unistd.h>

#include <csignal>

namespace vireloom::test {

namespace fs = std::filesystem;

namespace {
constexpr uid_t kNobody = 65534;
}

OrdinaryUser::OrdinaryUser() {
    // Root opens anything; an ordinary file-system identity on this thread does not.
    if (::geteuid() == 0) {
        ::setfsuid(kNobody);
        ::setfsgid(kNobody);
        droppedRoot_ = true;
    }
}

OrdinaryUser::~OrdinaryUser() {
    if (droppedRoot_) {
        ::setfsuid(0);
        ::setfsgid(0);
    }
}

UnwritableFolder::UnwritableFolder(fs::path folder) : folder_(std::move(folder)) {
    before_ = fs::status(folder_).permissions();
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    user_.emplace();
}

UnwritableFolder::~UnwritableFolder() {
    user_.reset();
    std::error_code ec;
    fs::permissions(folder_, before_, ec);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    // Past the limit a write fails with EFBIG instead of ending the process.
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, handler_);
}

}  // namespace vireloom::test
