#pragma once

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

}  // namespace vireloom::test
