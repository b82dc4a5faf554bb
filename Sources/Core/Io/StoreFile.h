#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "StoreResult.h"

struct sqlite3;

namespace vireloom {

class OpeningStop;
class StoreFileOps;

// The life of the store's file, apart from the values in it: opening and checking it, reading what a
// damaged one still gives, building its replacement beside it, setting the damaged one aside and
// moving the new one in, and opening for writing again. It is one machine: every step is a row of
// the table in StoreFile.cpp, which says what the step does and where it goes on success and on each
// failure (docs/ARCHITECTURE.md, "How data is kept", draws it). Every step leaves the folder in a
// state the next start recognises and completes. Every file-changing call goes through the
// StoreFileOps it is given. Used under its owner's lock.
class StoreFile {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    enum class State {
        // Steps.
        finishing,     // a replacement a stopped process left ready is finished, one left half built removed
        readingReady,  // that replacement could not be moved in: it is read as it stands
        checking,      // the live file opened (made when missing) and checked
        readingOnly,   // the live file read without a change to it or beside it
        carrying,      // the live store is empty beside a library set aside earlier: that library is read
        building,      // a damaged file read one row at a time into the replacement beside the live
                       // file, which is made durable and named ready
        salvaging,     // no replacement could be made: the damaged file read one row at a time into memory
        settingAside,  // the damaged file, its log and index kept under set-aside names
        movingIn,      // the old log removed and the replacement renamed over the live file
        settling,      // the live connection handed over as it was opened
        // Ends.
        open,      // a connection that reads and writes
        readOnly,  // a connection that only reads (`cause` says why)
        damaged,   // a damaged file found (`db` reads it), its replacement not tried yet
        kept,      // a replacement could not be made or moved in: its rows are all there is this session
        failed,    // nothing could be read, or the opening was stopped
    };

    // A record as read from a damaged file: its row number there (0: added after the others), id, text.
    struct Record {
        long long row = 0;
        std::string id, text;
    };
    // How much a damaged file still gave, and what of it could not be read.
    struct Tally {
        std::size_t records = 0;      // records read
        std::size_t entries = 0;      // settings carried (those read, with the ones laid over them)
        std::size_t recordsLost = 0;  // listed, but no row gave their text
        bool partly = false;          // some of the file could not even be listed
    };
    // What a damaged file still gives, held in memory.
    struct Rows {
        std::vector<Record> records;  // in stored order
        Entries entries;
    };
    // Changes the owner holds, laid over the rows of a damaged file as they are read: they win.
    struct Changes {
        std::map<std::string, std::optional<std::string>> records;  // id -> text, or none when removed
        std::vector<std::string> order;                             // record ids in the order first changed
        bool replaceAll = false;                                    // no record read is kept
        std::map<std::string, std::string> entries;
    };

    // What a replacement tells the person, recorded in the new store before it moves in and cleared
    // once shown: a kill after the move-in does not leave them untold.
    struct Untold {
        std::filesystem::path setAside;
        std::size_t records = 0, entries = 0, recordsLost = 0;
        bool partly = false;
    };
    // Clears the record on the open connection `db`; false when it could not be.
    static bool clearUntold(sqlite3* db);

    // How an opening or a replacement ended.
    struct Outcome {
        State state = State::failed;  // open, readOnly, damaged, kept or failed
        sqlite3* db = nullptr;        // open, readOnly, damaged: the connection, the caller's (damaged: for replace)
        StoreError::Kind cause = StoreError::Kind::readOnly;  // readOnly, kept: readOnly or diskFull
        // kept: what the damaged file still gave, the changes laid over it.
        Rows rows;
        // What the rows read came to, where any were read. open: `carried` when this opening carried
        // them into a new store from a library set aside earlier.
        Tally read;
        bool carried = false;
        // Where the damaged file was set aside, by this step or by a replacement finished at the start.
        std::filesystem::path setAside;
        bool finishedAtStart = false;  // an earlier process's replacement was finished at this start
        // What a replacement recorded in its new store for the person, not yet shown (see untold()).
        std::optional<Untold> untold;
    };

    StoreFile(std::filesystem::path file, StoreFileOps& ops, std::shared_ptr<OpeningStop> stop);
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    State state() const { return state_; }
    const std::filesystem::path& file() const { return file_; }

    // Finishes a half-made replacement, then opens and checks the file (made when missing). A store that
    // opens whole but empty beside a damaged file set aside earlier (what a replacement stopped before
    // its rows were carried leaves) is replaced by one with what that file still gives, the file left
    // as it is.
    Outcome open();

    // Builds a new store beside the damaged file that `source` (the damaged end's connection, or the
    // owner's own) reads, with what it still gives read one row at a time and `changes` laid over it,
    // closes `source`, makes the new store durable, sets the damaged file aside with its log and index,
    // and moves the new one in: open, or kept (the damaged file is where it was, what it gives read
    // into memory, or the next start finishes the move), or failed when stopped.
    Outcome replace(sqlite3* source, const Changes& changes);

    // What kind of failure the connection's last error is. A file that may not grow further (a size
    // limit) counts as a full disk, as it does for the person using the app.
    static StoreError::Kind kindOf(sqlite3* db);
    // True when the file system of `folder` has no free inode left: it takes no new file, as a full
    // disk takes no more bytes.
    static bool outOfInodes(const std::filesystem::path& folder);

    // A connection for writing over the file that was opened read-only on a full disk (a replacement
    // left unfinished is finished first, a new file the disk kept from being made is made); null while
    // it cannot be made. The read-only connection must
    // be closed first (it may hold the file alone). Where a replacement left unfinished is finished,
    // `setAside` (when given) is where the damaged file went. `pastStop`: a stop that came already (the
    // app ending) does not end it, as it ends the long reads: it is the last try at keeping what is held.
    sqlite3* openForWriting(std::filesystem::path* setAside = nullptr, bool pastStop = false);
    // The file read as it stands (after openForWriting failed), or the empty store in memory while the
    // file is not made; null when it cannot be.
    sqlite3* openReadOnly();
    // Removes the private copy read in place of the file, if any (its connection closed first).
    void dropPrivateCopy();

    // The file's name for what is kept of it: "<stem>.<what>-<tag><extension>".
    std::filesystem::path named(const std::string& what, const std::string& tag) const;

    // A name this app gives what a replacement leaves beside the live file:
    // "<stem>.<what>-<tag><extension><companion>", the tag "<seconds>" or "<seconds>-<n>", the
    // companion "", "-wal", "-shm" or "-journal".
    struct Leftover {
        enum class Kind { building, ready, refilled, aside } kind;
        std::string tag;
        std::pair<long long, long long> order;  // (seconds, n): the newest is the greatest
        std::string companion;
    };
    // The leftover `name` (a file name in the store's folder) stands for; none for any other name.
    std::optional<Leftover> leftover(const std::string& name) const;

private:
    enum class Edge { done, left, empty, damaged, unwritable, failed, stopped };
    struct Run;
    struct Step;
    static const Step steps[];

    Outcome run(State from, Run& run);
    // The steps, one per row of the table.
    Edge finishLeft(Run& run);
    Edge readReady(Run& run);
    Edge checkLive(Run& run);
    Edge readAsItStands(Run& run);
    Edge readAside(Run& run);
    Edge buildReady(Run& run);
    Edge salvageKept(Run& run);
    Edge setAside(Run& run);
    Edge moveIn(Run& run);
    Edge settle(Run& run);

    enum class Check { whole, damaged, unreadable, stopped };
    sqlite3* connect(const std::string& name, int flags);
    Check check(sqlite3* db) const;
    bool prepareForWriting(sqlite3* db) const;
    // Closes a connection of the opening without a checkpoint (what it read stays as it was).
    void release(sqlite3* db);
    // A private copy of the file and its log, where SQLite cannot read the log in place; empty when none.
    std::filesystem::path privateCopy(const std::filesystem::path& file);
    // The file at `uri`, its log included, read into a store in memory; null when it cannot be.
    sqlite3* readIntoMemory(const std::string& uri);
    // True when `db` is an empty store beside a library set aside earlier.
    bool emptyBesideAside(sqlite3* db) const;
    // The tag of the newest damaged file set aside beside the live one.
    std::optional<std::string> newestAside() const;
    static std::optional<Untold> readUntold(sqlite3* db);
    // What a damaged file still gives, read from its open connection `db` one row at a time, with
    // `changes` laid over it: each setting handed to `entry`, each record to `record` (its row number
    // there; 0 for one added after the others), until one answers false. A stop interrupts it (the
    // connection is watched while it reads) and ends it within a row. The connection is kept from
    // copying its log into the file when it closes. False when stopped or refused.
    using TakeRecord = std::function<bool(long long row, std::string_view id, std::string_view text)>;
    using TakeEntry = std::function<bool(std::string_view key, std::string_view value)>;
    bool salvage(sqlite3* db, const Changes& changes, const TakeEntry& entry, const TakeRecord& record, Tally& tally);
    bool build(const std::filesystem::path& building, Run& run);
    void abandon(const std::filesystem::path& building);
    enum class Kept { kept, taken, failed };
    // A second name for the file: a link, or where no link can be made a synced copy moved in under
    // that name once whole (`through`: the name it is made under). A name already there counts when
    // it is the same file or holds the same bytes; any other file there is not the app's (taken).
    Kept keep(const std::filesystem::path& from, const std::filesystem::path& to, const std::filesystem::path& through);
    // The set-aside names of the replacement in `run` are taken by files not the app's: the ready
    // store takes a fresh tag, whose names are free. False when it cannot be renamed.
    bool retag(Run& run);
    // Removes the log's index a failed connection made beside the live file (a full disk leaves it
    // cut short), when there was none before the opening.
    void removeMadeIndex(const Run& run);
    std::string freeTag() const;
    bool stopped() const;
    void report(const std::string& what) const;

    std::filesystem::path file_;
    StoreFileOps& ops_;
    std::shared_ptr<OpeningStop> stop_;
    // The stop the last try at moving a replacement in runs under, once the app's stop has come.
    std::shared_ptr<OpeningStop> lastTry_;
    State state_ = State::checking;
    // A replacement the start could not move in (read as it stands): its tag, and whether it refills.
    std::optional<std::pair<std::string, bool>> unfinished_;
    // A new file the full disk kept from being made: an empty store in memory is read in its place
    // until it can be.
    bool unmade_ = false;
    sqlite3* emptyInMemory();
    std::filesystem::path copyFolder_;  // the private copy read, removed with this
    int copyLock_ = -1;                 // held on copyFolder_ while this process runs
};

}  // namespace vireloom
