#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

namespace vireloom {

// One writer per data folder: an exclusive lock on a file in it, held while this object lives and
// released by the kernel when the process ends, however it ends. A second app over the same folder
// finds it taken and must not touch the folder's data; nor may an app that cannot take the lock at
// all, since it could not tell whether another one writes there. (A lock on the folder itself in its
// place would not keep out an app that holds the file.) The holder writes in the lock file whether it
// runs or is ending, so a later start can tell the two apart.
class DataFolderLock {
public:
    // Tries to take the lock of `folder` (made when missing) without waiting.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // True when this process holds the folder.
    bool held() const { return held_; }
    // True when another process holds the folder.
    bool takenByAnother() const { return takenByAnother_; }
    // True when the folder cannot be written and holds no lock file: none is taken, and none is needed,
    // since no app of this user can make a file there (the store then opens read-only).
    bool readOnlyFolder() const { return readOnlyFolder_; }
    // When none of these: why the lock cannot be taken ("/data/.vireloom.lock is a folder").
    const std::string& problem() const { return problem_; }
    // True when the lock file could not be made for want of room: no free block or inode on its disk, or
    // the user's quota used up (a problem() too).
    bool diskFull() const { return diskFull_; }

    // When another process holds the folder: waits until it lets the lock go (its end frees it) and
    // takes it then, or until `limit` has passed, or until `keepWaiting` (asked every few tens of
    // milliseconds, when given) says no; whether this process holds the folder now. The wait is on the
    // lock itself, taken by a helper thread that is left behind when the wait ends first.
    bool waitForHolder(std::chrono::milliseconds limit, const std::function<bool()>& keepWaiting = {});

    // What the holder of the folder says of itself in the lock file: running from the moment it took the
    // lock, ending once it marked itself so. Silent when the file holds nothing: the holder could not write
    // it (a disk with no room for the word, as a newcomer's full disk, where the file was made but not a
    // block for what it says; a lock file it may only read) or took the lock a moment ago and has not
    // written yet. Unknown when the word is half a line, or of no process this one sees running as it says:
    // one killed or ended let the lock go with it, and one in another pid namespace (a sandbox) names a
    // number that is not its own here.
    enum class Holder { running, ending, silent, unknown };
    Holder holder() const;
    // This process, which holds the folder, is ending: says so in the lock file for a later start.
    void markEnding();

    static constexpr const char* fileName = ".vireloom.lock";

private:
    // Writes `word` with this process's number and start as the whole of the lock file.
    void say(const char* word);

    int fd_ = -1;
    bool held_ = false;
    bool takenByAnother_ = false;
    bool readOnlyFolder_ = false;
    bool diskFull_ = false;
    std::string problem_;
};

}  // namespace vireloom
