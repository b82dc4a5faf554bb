/*
 * Provides a reusable pass-through file system under SQLite. Each file it opens is a LayerFile
 * header followed by the state of the file that the default file system opens beneath it. Every
 * forwarding method takes the real file from behind the header and calls that file's own method
 * table. installFileLayer registers a copy of the current default with a larger file size and its
 * own open and delete. A caller starts from passThroughMethods, replaces the calls it watches, and
 * may note per-file state in the header from the opened callback.
 */
#include "SqliteFileLayer.h"

namespace vireloom::test {

namespace {

// Returns the method table of the file beneath, not the layer's own table stored in `f`.
sqlite3_io_methods const* real(sqlite3_file* f) { return realFile(f)->pMethods; }

int xClose(sqlite3_file* f) { return real(f)->xClose(realFile(f)); }
int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return real(f)->xRead(realFile(f), p, n, at); }
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) { return real(f)->xWrite(realFile(f), p, n, at); }
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->xTruncate(realFile(f), size); }
int xSync(sqlite3_file* f, int flags) { return real(f)->xSync(realFile(f), flags); }
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->xFileSize(realFile(f), size); }
int xLock(sqlite3_file* f, int lock) { return real(f)->xLock(realFile(f), lock); }
int xUnlock(sqlite3_file* f, int lock) { return real(f)->xUnlock(realFile(f), lock); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->xCheckReservedLock(realFile(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->xFileControl(realFile(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return real(f)->xSectorSize(realFile(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->xDeviceCharacteristics(realFile(f)); }
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return real(f)->xShmMap(realFile(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) { return real(f)->xShmLock(realFile(f), offset, n, flags); }
void xShmBarrier(sqlite3_file* f) { real(f)->xShmBarrier(realFile(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->xShmUnmap(realFile(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return real(f)->xFetch(realFile(f), at, n, out); }
int xUnfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return real(f)->xUnfetch(realFile(f), at, p); }

// The layer's file system: the one under it, what it opens its files with, and the calls it watches.
struct Layer {
    // At offset zero, so layerOf can cast the sqlite3_vfs pointer that SQLite passes back to the
    // whole Layer.
    sqlite3_vfs vfs;  // first: SQLite's pointer to it leads here
    sqlite3_vfs* under;
    const sqlite3_io_methods* methods;
    void (*opened)(sqlite3_file*, const char*, int);
    int (*remove)(sqlite3_vfs*, const char*, int);
};

Layer* layerOf(sqlite3_vfs* vfs) { return reinterpret_cast<Layer*>(vfs); }

int xOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    Layer* l = layerOf(vfs);
    // Cleared first because SQLite closes a file only when its method pointer is set, so a failed
    // open below leaves nothing for the layer's xClose to forward.
    f->pMethods = nullptr;
    layerFile(f)->mark = 0;
    layerFile(f)->flag = false;
    // The real file is opened in the space right after the header, which the enlarged file size
    // sets aside.
    const int rc = l->under->xOpen(l->under, name, realFile(f), flags, outFlags);
    if (rc == SQLITE_OK && realFile(f)->pMethods) {
        f->pMethods = l->methods;
        // The header fields are already zero when the callback runs, so it sets only what it
        // needs.
        if (l->opened) l->opened(f, name, flags);
    }
    return rc;
}

int xDelete(sqlite3_vfs* vfs, const char* name, int syncFolder) {
    Layer* l = layerOf(vfs);
    // The remove callback gets the file system below, so it can finish by calling that system's
    // xDelete itself.
    return l->remove ? l->remove(l->under, name, syncFolder) : l->under->xDelete(l->under, name, syncFolder);
}

}  // namespace

sqlite3_io_methods passThroughMethods() {
    // Version 3, so SQLite also uses the shared-memory and fetch entries. The order follows the
    // fields of sqlite3_io_methods.
    return {3,         xClose,          xRead,      xWrite,         xTruncate,   xSync,      xFileSize,  xLock,
            xUnlock,   xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
            xShmBarrier, xShmUnmap,     xFetch,     xUnfetch};
}

sqlite3_vfs* installFileLayer(const char* name, const sqlite3_io_methods* methods,
                              void (*opened)(sqlite3_file*, const char*, int), int (*remove)(sqlite3_vfs*, const char*, int)) {
    sqlite3_vfs* under = sqlite3_vfs_find(nullptr);
    // Never freed, because SQLite keeps this pointer once it is registered.
    auto* l = new Layer{*under, under, methods, opened, remove};
    // Room for the header plus the real file: with an underlying file size of 120 bytes, each file
    // takes sizeof(LayerFile) + 120 bytes.
    l->vfs.szOsFile = static_cast<int>(sizeof(LayerFile)) + under->szOsFile;
    l->vfs.zName = name;
    l->vfs.pNext = nullptr;
    l->vfs.xOpen = xOpen;
    l->vfs.xDelete = xDelete;
    // Registered as the new default, so later opens that name no file system come through xOpen.
    sqlite3_vfs_register(&l->vfs, 1);
    return under;
}

}  // namespace vireloom::test
