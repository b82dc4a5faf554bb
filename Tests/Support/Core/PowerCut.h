#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Io/StoreFileOps.h"

namespace vireloom::test {

// While alive, keeps what of `folder`'s files a disk holds for sure: the bytes each file had at its
// last sync, and the names the folder had at its last sync. Every call that changes a file or a name
// there is a point: a write, a truncation, a sync or a removal SQLite makes (through a pass-through
// file layer under SQLite, put there for the rest of the process by the first cut: make the stores
// after it), and every call of ops(). Before the `cutAt`-th point (from 1; 0: none) the power is cut:
// `image` is made the folder as the disk would show it after that cut (written, then unchanged), and
// the run goes on unwatched. A file never synced is empty there; a name changed since the folder's last
// sync has its change undone. A torn cut at a write also keeps the first half of that write.
// The files in `folder` at the start count as on the disk. One cut at a time, on any thread.
class PowerCut {
public:
    enum class Kind { dropped, torn };
    PowerCut(std::filesystem::path folder, int cutAt, Kind kind, std::filesystem::path image, bool refuseLinks = false);
    ~PowerCut();
    PowerCut(const PowerCut&) = delete;
    PowerCut& operator=(const PowerCut&) = delete;

    // The calls of the store's file life, watched; with links refused, keep fails as link() does on a
    // file system without them.
    StoreFileOps& ops();
    // Points met so far, the cut's included.
    int points() const;
    // True once the power was cut (the image made).
    bool cut() const;
    // The points met so far, in order, each the call and its file's name ("write settings.sqlite-wal").
    std::vector<std::string> calls() const;

    struct Model;

private:
    std::shared_ptr<Model> model_;
};

}  // namespace vireloom::test
