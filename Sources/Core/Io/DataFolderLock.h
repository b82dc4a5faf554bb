#pragma once
#include <filesystem>

namespace vireloom {

// One writer per data folder: an exclusive lock on a file in it, held while this object lives and
// released by the kernel when the process ends, however it ends. A second app over the same folder
// finds it taken and must not touch the folder's data.
class DataFolderLock {
public:
    // Tries to take the lock of `folder` (made when missing) without waiting.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // True when this process holds the folder.
    bool held() const { return held_; }
    // True when another process holds the folder. (When the lock file cannot be made at all, neither
    // holds: the app then runs without the lock rather than not at all.)
    bool takenByAnother() const { return takenByAnother_; }

    static constexpr const char* fileName = ".vireloom.lock";

private:
    int fd_ = -1;
    bool held_ = false;
    bool takenByAnother_ = false;
};

}  // namespace vireloom
