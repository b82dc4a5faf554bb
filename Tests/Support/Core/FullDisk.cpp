#include "FullDisk.h"

#include <sqlite3.h>

#include <atomic>
#include <utility>

namespace vireloom::test {

namespace {

std::atomic<bool> full{false};
std::atomic<bool> failing{false};
std::atomic<long long> reads{0};
std::function<void(long long)>* onRead = nullptr;  // set while a FileReads is alive
sqlite3_vfs* real = nullptr;

// A file of the layer: our methods first, the real file's state after them.
struct LayerFile {
    sqlite3_file base;
    sqlite3_file* realFile() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

LayerFile* layer(sqlite3_file* f) { return reinterpret_cast<LayerFile*>(f); }
sqlite3_file* inner(sqlite3_file* f) { return layer(f)->realFile(); }

int xClose(sqlite3_file* f) { return inner(f)->pMethods->xClose(inner(f)); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    if (auto* each = onRead) (*each)(++reads);
    return inner(f)->pMethods->xRead(inner(f), p, n, at);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    if (failing.load()) return SQLITE_IOERR_WRITE;
    if (full.load()) {
        sqlite3_int64 size = 0;
        if (inner(f)->pMethods->xFileSize(inner(f), &size) != SQLITE_OK || at + n > size) return SQLITE_FULL;
    }
    return inner(f)->pMethods->xWrite(inner(f), p, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return inner(f)->pMethods->xTruncate(inner(f), size); }
int xSync(sqlite3_file* f, int flags) { return inner(f)->pMethods->xSync(inner(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); }
int xLock(sqlite3_file* f, int lock) { return inner(f)->pMethods->xLock(inner(f), lock); }
int xUnlock(sqlite3_file* f, int lock) { return inner(f)->pMethods->xUnlock(inner(f), lock); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return inner(f)->pMethods->xCheckReservedLock(inner(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) {
    // Growing a file ahead of its writes would get around the layer.
    if (full.load() && op == SQLITE_FCNTL_SIZE_HINT) return SQLITE_FULL;
    return inner(f)->pMethods->xFileControl(inner(f), op, arg);
}
int xSectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return inner(f)->pMethods->xFetch(inner(f), at, n, out); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return inner(f)->pMethods->xUnfetch(inner(f), at, p); }

const sqlite3_io_methods layerMethods = {
    3,         xClose,          xRead,      xWrite,         xTruncate,   xSync,      xFileSize,  xLock,
    xUnlock,   xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
    xShmBarrier, xShmUnmap,     xFetch,     xUnfetch,
};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    f->pMethods = nullptr;
    const int rc = real->xOpen(real, name, inner(f), flags, outFlags);
    if (rc == SQLITE_OK && inner(f)->pMethods) f->pMethods = &layerMethods;
    return rc;
}

sqlite3_vfs* layerVfs() {
    static sqlite3_vfs* vfs = [] {
        real = sqlite3_vfs_find(nullptr);
        auto* made = new sqlite3_vfs(*real);
        made->szOsFile = static_cast<int>(sizeof(LayerFile)) + real->szOsFile;
        made->zName = "vireloom-full-disk";
        made->pNext = nullptr;
        made->xOpen = xOpen;
        sqlite3_vfs_register(made, 1);
        return made;
    }();
    return vfs;
}

}  // namespace

void FullDisk::install() { layerVfs(); }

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
