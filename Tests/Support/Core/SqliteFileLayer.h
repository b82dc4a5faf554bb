#pragma once
#include <sqlite3.h>

namespace vireloom::test {

// A file of a pass-through layer under SQLite: the layer's own fields first, the real file's state after.
struct LayerFile {
    sqlite3_file base;
    long long mark;  // the layer's own note on the file (0 when it has none)
    bool flag;       // a second one
    sqlite3_file* realFile() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

inline LayerFile* layerFile(sqlite3_file* f) { return reinterpret_cast<LayerFile*>(f); }
inline sqlite3_file* realFile(sqlite3_file* f) { return layerFile(f)->realFile(); }

// A method table whose every call goes through to the real file: a layer starts from it and sets the
// calls it watches.
sqlite3_io_methods passThroughMethods();

// Registers, as the default for the rest of the process, a file system named `name` over the default
// one: its files are LayerFiles with `methods` (their marks cleared, then set by `opened` when given),
// and `remove`, when given, removes its files. Returns the file system it is over.
sqlite3_vfs* installFileLayer(const char* name, const sqlite3_io_methods* methods,
                              void (*opened)(sqlite3_file* f, const char* name, int flags) = nullptr,
                              int (*remove)(sqlite3_vfs* real, const char* name, int syncFolder) = nullptr);

}  // namespace vireloom::test
