#pragma once
#include <filesystem>
#include <vector>

namespace vireloom::test {

// A small disk of its own (a tmpfs with `options`, as "size=4m" or "nr_inodes=64") at `at` while alive;
// none where it cannot be mounted (that needs root).
struct SmallDisk {
    SmallDisk(std::filesystem::path where, const char* options);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Takes every free inode of the disk with empty files in its top folder, so that it makes no new file
    // (its blocks stay free); the files, to free them again.
    std::vector<std::filesystem::path> takeEveryInode() const;

    std::filesystem::path at;
    bool mounted = false;
};

}  // namespace vireloom::test
