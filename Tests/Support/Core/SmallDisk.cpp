/*
 * Mounts a private tmpfs, or a loop-mounted ext4 image, at a folder for the life of the object,
 * and fills it on demand so that writes fail for lack of space or inodes. Both constructors create
 * the mount folder first and leave `mounted` false on any failure, so a test can check it and
 * skip. The destructor unmounts and removes the image. The two filling methods work through plain
 * files in the top folder and return their paths, so the caller can delete them to free the space
 * again.
 */
#include "SmallDisk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

namespace vireloom::test {

SmallDisk::SmallDisk(std::filesystem::path where, const char* options) : at(std::move(where)) {
    std::filesystem::create_directories(at);
    // A failed mount, for one without root, leaves `mounted` false and the folder an ordinary one
    // on the disk beneath.
    mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
}

SmallDisk::SmallDisk(std::filesystem::path where, Ext4 size) : at(std::move(where)) {
    std::filesystem::create_directories(at);
    // Without root no image is made, so the destructor has nothing to remove.
    if (::geteuid() != 0) return;
    image_ = at.string() + ".img";
    {
        const int fd = ::open(image_.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) return;
        // Megabytes become bytes by a 20-bit shift: 8 gives 8388608. The file is only extended,
        // not written, so it takes little real space.
        const bool sized = ::ftruncate(fd, static_cast<off_t>(size.megabytes) << 20) == 0;
        ::close(fd);
        if (!sized) return;
    }
    // No blocks kept for root: the disk is full for everyone once its blocks are taken.
    const std::string quiet = " >/dev/null 2>&1";
    // The mount runs only if mkfs succeeded. Both run through the shell with their output
    // discarded, and if either fails `mounted` stays false while the image is left for the
    // destructor.
    mounted = std::system(("mkfs.ext4 -q -F -m 0 '" + image_.string() + "'" + quiet).c_str()) == 0 &&
              std::system(("mount -o loop '" + image_.string() + "' '" + at.string() + "'" + quiet).c_str()) == 0;
}

SmallDisk::~SmallDisk() {
    // A lazy detach, so files a test left open do not stop the unmount.
    if (mounted) ::umount2(at.c_str(), MNT_DETACH);
    std::error_code ec;
    // The error code keeps a missing image from throwing inside the destructor.
    if (!image_.empty()) std::filesystem::remove(image_, ec);
}

std::vector<std::filesystem::path> SmallDisk::takeEveryInode() const {
    std::vector<std::filesystem::path> fillers;
    for (int i = 0;; ++i) {
        const std::filesystem::path filler = at / ("f" + std::to_string(i));
        const int fd = ::open(filler.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        // Stops at the first failed open, whatever its cause; on a disk with no free inode, that
        // is the next new file.
        if (fd < 0) break;
        ::close(fd);
        fillers.push_back(filler);
    }
    return fillers;
}

std::filesystem::path SmallDisk::takeEveryBlock() const {
    const std::filesystem::path filler = at / "blocks";
    const int fd = ::open(filler.c_str(), O_CREAT | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    // Large pieces first, then single bytes for what is left of the last block.
    const std::string piece(64 * 1024, 'x');
    // Writes of a whole 64 KiB piece stop once less than a piece is left, and the one-byte pass
    // then takes what remains.
    for (std::size_t size : {piece.size(), std::size_t{1}}) {
        for (;;) {
            const ssize_t n = ::write(fd, piece.data(), size);
            // Short writes continue too; only a write that returns zero or fails ends a pass.
            if (n > 0) continue;
            if (n < 0 && errno == EINTR) continue;
            break;
        }
    }
    ::fsync(fd);
    ::close(fd);
    return filler;
}

}  // namespace vireloom::test
