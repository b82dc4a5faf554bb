/*
 * Every SQLite file opened after install() goes through a layer whose read, write and file-control
 * hooks check process-wide flags before passing the call to the real file. FullDisk, FailingDisk
 * and FileReads only switch a flag or the read callback on for as long as they live, and each
 * calls install() first. The flags are plain booleans, not counts, so ending any one holder
 * switches its fault off for everyone.
 */
#include "FullDisk.h"

#include <sqlite3.h>

#include <atomic>
#include <utility>

#include "SqliteFileLayer.h"

namespace vireloom::test {

namespace {

std::atomic<bool> full{false};
std::atomic<bool> failing{false};
std::atomic<long long> reads{0};
std::function<void(long long)>* onRead = nullptr;  // set while a FileReads is alive

int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    if (auto* each = onRead) (*each)(++reads);
    return realFile(f)->pMethods->xRead(realFile(f), p, n, at);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    // When both flags are set, a failing disk takes precedence over a full one.
    if (failing.load()) return SQLITE_IOERR_WRITE;
    if (full.load()) {
        sqlite3_int64 size = 0;
        // A write that ends within the current size is let through. With a 4096-byte file, 1024
        // bytes at 3072 succeed, while the same write at 4096 gets SQLITE_FULL. If the size cannot
        // be read, the write also fails.
        if (realFile(f)->pMethods->xFileSize(realFile(f), &size) != SQLITE_OK || at + n > size) return SQLITE_FULL;
    }
    return realFile(f)->pMethods->xWrite(realFile(f), p, n, at);
}
int xFileControl(sqlite3_file* f, int op, void* arg) {
    // Growing a file ahead of its writes would get around the layer.
    if (full.load() && op == SQLITE_FCNTL_SIZE_HINT) return SQLITE_FULL;
    return realFile(f)->pMethods->xFileControl(realFile(f), op, arg);
}

void installLayer() {
    // Runs once per process. methods is static, so the pointer handed to installFileLayer stays
    // valid.
    static const bool installed = [] {
        static sqlite3_io_methods methods = passThroughMethods();
        methods.xRead = xRead;
        methods.xWrite = xWrite;
        methods.xFileControl = xFileControl;
        return installFileLayer("vireloom-full-disk", &methods) != nullptr;
    }();
    (void)installed;
}

}  // namespace

void FullDisk::install() { installLayer(); }

FullDisk::FullDisk() {
    install();
    full = true;
}

FullDisk::~FullDisk() { full = false; }

FailingDisk::FailingDisk() {
    FullDisk::install();
    failing = true;
}

FailingDisk::~FailingDisk() { failing = false; }

FileReads::FileReads(std::function<void(long long)> each) {
    FullDisk::install();
    reads = 0;
    onRead = new std::function<void(long long)>(std::move(each));
}

FileReads::~FileReads() { delete std::exchange(onRead, nullptr); }

long long FileReads::count() const { return reads.load(); }

}  // namespace vireloom::test
