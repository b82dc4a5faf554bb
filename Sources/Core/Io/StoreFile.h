#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "StoreResult.h"

struct sqlite3;

namespace vireloom {

class OpeningStop;
class StoreFileOps;

// The life of the store's file, apart from the values in it: opening and checking it, reading what a
// damaged one still gives, building its replacement beside it, setting the damaged one aside and
// moving the new one in, and opening for writing again. Every step leaves the folder in a state the
// next start recognises (see docs/ARCHITECTURE.md, "How data is kept"):
//
//   checking -> open | readOnly | damaged | failed
//   damaged  -> building -> ready -> settingAside -> movingIn -> open
//   open, empty, a damaged file set aside earlier -> building -> ready (refilled) -> movingIn -> open
//            (a replacement that cannot be built or moved in leaves the damaged file where it was)
//
// A start first finishes a replacement a stopped process left ready, and removes one it left half
// built. Every file-changing call goes through the StoreFileOps it is given. Used under its owner's lock.
class StoreFile {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    enum class State { closed, checking, open, readOnly, damaged, building, ready, settingAside, movingIn, failed };

    // A record as read from a damaged file: its row number there (0: added after the others), id, text.
    struct Record {
        long long row = 0;
        std::string id, text;
    };
    // What a damaged file still gives, and what of it could not be read.
    struct Rows {
        std::vector<Record> records;  // in stored order
        Entries entries;
        std::size_t recordsLost = 0;  // listed, but their text could not be read
        bool partly = false;          // some of the file could not even be listed
    };

    StoreFile(std::filesystem::path file, StoreFileOps& ops, std::shared_ptr<OpeningStop> stop);
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    State state() const { return state_; }
    const std::filesystem::path& file() const { return file_; }
    // Why the file is read-only, or why its replacement could not be made: readOnly or diskFull.
    StoreError::Kind cause() const { return cause_; }
    // Where the damaged file was set aside by the last replacement (this one, or one finished at start).
    const std::filesystem::path& setAsideFile() const { return setAsideFile_; }
    // True when this start finished a replacement an earlier process left ready.
    bool finishedAtStart() const { return finishedAtStart_; }

    // Finishes a half-made replacement, then opens and checks the file (made when missing). Returns the
    // connection when open (read and written) or readOnly; null otherwise: when damaged, takeRows() holds
    // what the file still gave. A store that opens whole but empty beside a damaged file set aside
    // earlier (what a replacement stopped before its rows were carried leaves) is replaced by one
    // with what that file still gives, the file left as it is: open, and takeRows() holds what was
    // carried. The connection is the caller's to close.
    sqlite3* open();
    std::optional<Rows> takeRows();

    // What kind of failure the connection's last error is. A file that may not grow further (a size
    // limit) counts as a full disk, as it does for the person using the app.
    static StoreError::Kind kindOf(sqlite3* db);

    // What a damaged file still gives, read from its open connection, one row at a time. The connection
    // is kept from copying its log into the file when it closes.
    static Rows salvage(sqlite3* db);

    // Builds a new store with `rows` beside the damaged file (closed by now), makes it durable, sets the
    // damaged file aside with its log and index, and moves the new one in. Returns the new store open for
    // writing; null when it could not be done (damaged: the damaged file is where it was; cause() says
    // why), or when the opening was stopped. With `asideTag`, the rows came from the file set aside
    // earlier under that tag and the live file is an empty store: it is not kept, and that file is
    // the set-aside one.
    sqlite3* replace(const Rows& rows, const std::string& asideTag = {});

    // A connection for writing over the file that was opened read-only on a full disk; null while it
    // cannot be made. The read-only connection must be closed first (it may hold the file alone).
    sqlite3* openForWriting();
    // The file read as it stands (after openForWriting failed); null when it cannot be.
    sqlite3* openReadOnly();

    // The file's name for what is kept of it: "<stem>.<what>-<tag><extension>".
    std::filesystem::path named(const std::string& what, const std::string& tag) const;

private:
    enum class Check { whole, damaged, unreadable, stopped };

    sqlite3* connect(const std::string& name, int flags);
    Check check(sqlite3* db) const;
    bool prepareForWriting(sqlite3* db) const;
    // The opening's end with a connection in `state`, or with the rows of a damaged one (none returned).
    sqlite3* settled(sqlite3* db, State state);
    sqlite3* salvaged(sqlite3* db);
    // Closes a connection of the opening without a checkpoint (what it read stays as it was).
    void release(sqlite3* db);
    void recover();
    bool finish(const std::string& tag, bool refill = false);
    static bool empty(sqlite3* db);
    // The tag of the newest damaged file set aside beside the live one.
    std::optional<std::string> newestAside() const;
    // The open store `db`, empty, replaced by one with the rows of the newest file set aside, when any
    // can be read; the store as it is otherwise.
    sqlite3* carryAside(sqlite3* db);
    bool build(const std::filesystem::path& building, const Rows& rows);
    void abandon(const std::filesystem::path& building);
    std::string freeTag() const;
    bool stopped() const;
    void report(const std::string& what) const;

    std::filesystem::path file_;
    StoreFileOps& ops_;
    std::shared_ptr<OpeningStop> stop_;
    State state_ = State::closed;
    StoreError::Kind cause_ = StoreError::Kind::readOnly;
    std::filesystem::path setAsideFile_;
    bool finishedAtStart_ = false;
    std::optional<Rows> rows_;
};

}  // namespace vireloom
