#pragma once
#include <functional>

namespace vireloom::test {

// While alive, every SQLite file of this process may be rewritten but not grow, as on a disk with no
// free space left: a write past a file's end fails with SQLITE_FULL. The first one installs a
// pass-through file layer under SQLite for the rest of the process (connections opened before it
// keep writing freely).
class FullDisk {
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Makes the process's SQLite files open through the layer from now on (before stores are made).
    static void install();
};

// While alive, every write of a SQLite file of this process through the layer FullDisk installs fails
// with SQLITE_IOERR_WRITE, as on a failing disk.
class FailingDisk {
public:
    FailingDisk();
    ~FailingDisk();
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;
};

// While alive, every read of a SQLite file of this process through the layer FullDisk installs is
// counted and handed to `each` (with the count so far), on the reading thread.
class FileReads {
public:
    explicit FileReads(std::function<void(long long count)> each);
    ~FileReads();
    FileReads(const FileReads&) = delete;
    FileReads& operator=(const FileReads&) = delete;
    long long count() const;
};

}  // namespace vireloom::test
