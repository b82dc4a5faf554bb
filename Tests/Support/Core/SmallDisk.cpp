#include "SmallDisk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace vireloom::test {

SmallDisk::SmallDisk(std::filesystem::path where, const char* options) : at(std::move(where)) {
    std::filesystem::create_directories(at);
    mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
}

SmallDisk::~SmallDisk() {
    if (mounted) ::umount2(at.c_str(), MNT_DETACH);
}

std::vector<std::filesystem::path> SmallDisk::takeEveryInode() const {
    std::vector<std::filesystem::path> fillers;
    for (int i = 0;; ++i) {
        const std::filesystem::path filler = at / ("f" + std::to_string(i));
        const int fd = ::open(filler.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) break;
        ::close(fd);
        fillers.push_back(filler);
    }
    return fillers;
}

}  // namespace vireloom::test
