#pragma once
#include <filesystem>

struct sqlite3;

namespace vireloom {

// Every call by which the store's file life changes the data folder: making, naming, removing and
// syncing files, and committing to a store it builds. The standard one calls the system; a test puts
// its own in between (to stop the process before any of them). Each answers false (with errno set)
// when the call failed.
class StoreFileOps {
public:
    virtual ~StoreFileOps() = default;

    static StoreFileOps& standard();

    // An empty file private to the user (0600), or the file as it is when it exists.
    virtual bool create(const std::filesystem::path& file);
    // A second name for the file, never over an existing one: a hard link. A `to` that is already
    // `from` counts as made. Fails with EEXIST when `to` is another file, and with whatever the file
    // system answers where it makes no link (EPERM, EOPNOTSUPP, ENOSYS, EIO, ...).
    virtual bool keep(const std::filesystem::path& from, const std::filesystem::path& to);
    // A synced copy of the file as `to`, over what `to` held (where `keep` cannot link, and for a private
    // copy read in place of the file): private to the user (0600) whatever the file's mode, so that it
    // can be opened for writing. A copy cut short fails with the errno of the call that stopped it
    // (ENOSPC, EFBIG on a full disk).
    virtual bool copy(const std::filesystem::path& from, const std::filesystem::path& to);
    // Replaces `to`, when it exists, in one step.
    virtual bool rename(const std::filesystem::path& from, const std::filesystem::path& to);
    // A missing file counts as removed.
    virtual bool remove(const std::filesystem::path& file);
    virtual bool syncFile(const std::filesystem::path& file);
    virtual bool syncFolder(const std::filesystem::path& folder);
    // Runs `sql` (a COMMIT, or a change of the journal) on a store being built.
    virtual bool commit(sqlite3* db, const char* sql);
};

}  // namespace vireloom
