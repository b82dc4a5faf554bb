#pragma once
#include <filesystem>
#include <vector>

namespace vireloom::test {

// A small disk of its own at `at` while alive: a tmpfs with `options` (as "size=4m" or "nr_inodes=64"),
// or an ext4 file system of `Ext4::megabytes` in an image file beside `at`, where a folder needs a block
// of its own as on a person's disk; none where it cannot be made or mounted (that needs root, and for
// ext4 mkfs.ext4 and a loop device).
struct SmallDisk {
    struct Ext4 {
        int megabytes;
    };
    SmallDisk(std::filesystem::path where, const char* options);
    SmallDisk(std::filesystem::path where, Ext4 size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Takes every free inode of the disk with empty files in its top folder, so that it makes no new file
    // (its blocks stay free); the files, to free them again.
    std::vector<std::filesystem::path> takeEveryInode() const;
    // Takes every free block of the disk with one file in its top folder, so that no file grows (and, on
    // ext4, no folder is made); the file, to free them again.
    std::filesystem::path takeEveryBlock() const;

    std::filesystem::path at;
    bool mounted = false;

private:
    std::filesystem::path image_;
};

}  // namespace vireloom::test
