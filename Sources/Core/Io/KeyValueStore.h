#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "StoreFile.h"
#include "StoreResult.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vireloom {

class OpeningStop;
class StoreFileOps;

// The settings database in one SQLite file: settings as key -> text, and records (the library's books)
// as id -> text, one row each, in the order they were first written. Every write is one durable
// transaction (WAL journal, synchronous=FULL). The file and its -wal/-shm companions are private to
// the user (0600); a folder it makes is private too (0700), one that exists keeps its mode. The file's
// life (open, check, replace, reopen for writing) is StoreFile's; this class reads, writes and holds
// the values. Safe to use from several threads.
//
// Settings are read whole at the open and then answered from memory: a read never waits for the file,
// nor for the lock a write or a long read of the records holds while SQLite works, and a large text is
// handed over shared rather than copied. A write shows its values to reads first and then stores them.
//
// A store that cannot be written at all (opened read-only, or not opened) holds each change in memory
// for the session instead: reads see it, the write still fails (marked `held`), and nothing of it lasts
// past the process. A full disk is one path, whether met at the open or by a write: the store is then
// read-only for a full disk and holds every change from there on (the one that met it included), in
// the order made. It tries, when a write comes and while changes are held (on the shared background
// queue, timed by the shared clock), at most every few seconds, to write again; once it can, it
// writes the held changes in one transaction and then writes as usual.
//
// Damage that SQLite reports on a read or a write after the open check passed (SQLITE_CORRUPT,
// SQLITE_NOTADB) is handled as at open: what can be read, with the changes held, is carried into a new
// store that replaces the file (kept aside whole), and the read or write is made again there. It never
// reads as a missing key. When no new store can be made, what was read holds for the session.
class KeyValueStore {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // One transaction over the records, with settings written alongside.
    struct RecordChange {
        Entries put;                      // (id, text): replaced in place, or added at the end
        std::vector<std::string> remove;  // ids removed
        Entries entries;                  // settings keys written in the same transaction
        bool replaceAll = false;          // records not in `put` are removed first
    };

    // Files written before records existed kept every setting in one table, the record list included as
    // a single text under `key`. Opening such a file moves it, once and in one transaction, to the
    // current tables: `split` turns the old text into records and settings (e.g. backups of what it
    // could not read). The old table goes in the transaction that commits the new rows.
    struct LegacyList {
        std::string key;
        std::function<std::pair<Entries, Entries>(const std::string& text)> split;  // -> (records, settings)
    };

    // How the file was opened.
    enum class Opening {
        opened,     // read and written as usual (made new when missing)
        readOnly,   // the file can be read but not written: every write fails
        setAside,   // the file could not be read (at open or later): it was moved aside whole and a new one made
        failed,     // no store: nothing is read, every write fails (and is held for the session)
    };

    // What a damaged file still gave when it was set aside: the rows that could be read were carried
    // into the new store in one transaction.
    struct Carried {
        std::size_t records = 0;      // records carried
        std::size_t entries = 0;      // settings carried
        std::size_t recordsLost = 0;  // records listed in the damaged file whose text could not be read
        bool partly = false;          // some of the damaged file could not even be listed: more may be lost
        bool writeFailed = false;     // the rows read could not be written to the new store (none carried)
    };

    // Everything the opening notice tells, taken together under the store's lock.
    struct OpeningReport {
        Opening opening = Opening::opened;
        StoreError::Kind readOnlyCause = StoreError::Kind::readOnly;
        std::filesystem::path setAsideFile;  // with Opening::setAside
        Carried carried;                     // with Opening::setAside
        bool damageFoundLater = false;
        // The file is damaged and no new store could be made (the disk full, the folder closed): it is
        // where it was, what could be read of it is held for the session (Opening::readOnly), and the
        // next start with room replaces it.
        bool damagedKept = false;
        // The app ended while it mended the damaged file (Opening::failed): the changes held then are lost.
        bool mendStopped = false;
    };

    // Opens (creating when missing) the database file through its file life (StoreFile): a replacement
    // an earlier process left unfinished is finished first. SQLite alone decides whether the file is
    // whole: it is opened (a write-ahead log is replayed) and must pass `PRAGMA quick_check`. A file
    // SQLite refuses or that fails the check is never written: what rows can still be read, with the
    // changes held, are carried into a new store built beside it, and only then is it set aside with its
    // -wal/-shm companions as "<name>.damaged-<seconds><extension>". A file that cannot be written (no
    // permission, a folder that takes no new file, or a disk already full) but can be read is opened
    // read-only with every committed row. Problems go to the console once.
    explicit KeyValueStore(std::filesystem::path file, LegacyList legacy = {});
    // The same, every file-changing call of the file life made through `ops`; `stop` ends the opening early.
    KeyValueStore(std::filesystem::path file, LegacyList legacy, StoreFileOps& ops, std::shared_ptr<OpeningStop> stop);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool isOpen() const;
    // Closes the file at the app's end, which never destroys the store: a private copy read in its
    // place is removed with it. Every later write is held, as in a store that cannot be written.
    void closeAtQuit();
    // The changes held and not written: books (added, changed or removed) and settings.
    struct HeldCount {
        std::size_t books = 0;
        std::size_t settings = 0;
    };
    HeldCount heldCount() const;
    // Writes the changes held now, at once, however recently the store last tried (the end's last
    // chance): success when none are held or all of them were written.
    StoreResult writeHeldNow();
    const std::filesystem::path& file() const { return file_; }
    Opening opening() const { return openingReport().opening; }
    // True when the damage was found by a read or a write after the open (Opening::setAside).
    bool damageFoundLater() const { return openingReport().damageFoundLater; }
    // Called once damage found after the open has been handled, on the thread that found it and with
    // the store held: it must not call back into the store, and gets what it may tell.
    void setDamageHandler(std::function<void(const OpeningReport&)> handler);
    // Called when a write meets a full disk in a store that was being written: from then on it holds
    // every change until there is room. Called as the damage handler is, with the store held.
    void setHoldingHandler(std::function<void(const OpeningReport&)> handler);
    OpeningReport openingReport() const;
    // Where a damaged file was moved, and what was carried out of it (with Opening::setAside).
    std::filesystem::path setAsideFile() const { return openingReport().setAsideFile; }
    Carried carried() const { return openingReport().carried; }
    // The opening notice was shown: the record a replacement left for it in the store is cleared, so
    // that the next start does not tell it again (kept while the store cannot be written).
    void noticeShown();
    // Why an opened file is read-only: StoreError::Kind::readOnly (no permission) or diskFull. Every
    // write to it fails with this kind.
    StoreError::Kind readOnlyCause() const { return openingReport().readOnlyCause; }

    // A setting's text as reads see it, shared (never copied): from memory, without waiting for the file.
    using SharedText = std::shared_ptr<const std::string>;
    SharedText sharedText(const std::string& key) const;
    std::optional<std::string> text(const std::string& key) const;
    std::vector<std::string> keys() const;

    // Every write is all or nothing: a failure (a full disk, a read-only store, a disk error) leaves
    // the store as it was, prints one console line and comes back as the error. In a store that cannot
    // be written at all the change is held for the session (StoreError::held).

    // Makes the entries what reads see from now on, at once; writeShown stores them. A value shown stays
    // for the session even when its write fails.
    void show(Entries entries);
    // Stores what reads see now under each key, in one transaction: the last write after a key was
    // shown stores its last value, whatever the order of the writes.
    StoreResult writeShown(const std::vector<std::string>& keys);
    // Replaces the text under the key (shown, then stored).
    StoreResult setText(const std::string& key, const std::string& text);
    // Writes every entry in one transaction.
    StoreResult setTexts(const Entries& entries);
    // Reads the key's current text and writes what `change` returns, all in one transaction, so that no
    // other write comes between the read and the write. An empty answer writes nothing (and succeeds).
    StoreResult update(const std::string& key,
                       const std::function<Entries(const std::optional<std::string>& current)>& change);

    // Every record as (id, text), in stored order.
    Entries records() const;
    // Hands each record to `visit` in stored order without copying its text.
    void forEachRecord(const std::function<void(std::string_view id, std::string_view text)>& visit) const;
    // Applies the change in one transaction; nothing is written when any part fails.
    StoreResult changeRecords(const RecordChange& change);

    // What checkWhole found.
    enum class Check {
        whole,       // PRAGMA integrity_check passed
        reindexed,   // only indexes were wrong: rebuilt from their tables (rows sharing an id made one first)
        replaced,    // more than an index was wrong: handled as damage found after the open
        notChecked,  // no store that can be written, or the check was stopped
    };
    // Checks the whole file, which the open's quick check does not (an index whose entries point at the
    // wrong rows passes it), and mends what it finds. Rows that share an id or key (added through such an
    // index) become one: the newest text, at the place of the first. Whether only indexes were wrong is
    // SQLite's answer: they are rebuilt, and the rebuild is kept only when the file then passes the check.
    // The check reads on a connection of its own without holding the store, so reads and writes go on
    // meanwhile; a stop interrupts it. Until it has passed, writes find their rows past the indexes.
    // Long: run it off the main thread.
    Check checkWhole();
    // True once the store's stop came (the app is closing): long reads end early.
    bool stopped() const;

private:
    // Changes held in memory while the store cannot be written: what reads see, and what is written
    // once it can be.
    struct Held {
        std::map<std::string, std::string> entries;
        std::map<std::string, std::optional<std::string>> records;  // id -> text, or none when removed
        std::vector<std::string> order;                             // record ids in the order first held
        bool replaceAll = false;                                    // every stored record was removed first
        bool empty() const { return entries.empty() && records.empty() && !replaceAll; }
    };

    // Where the session stands. It changes only through the table in KeyValueStore.cpp (one row per
    // phase and event: the next phase and its one action); docs/ARCHITECTURE.md draws it. Each phase
    // says what the connection can do: an event that brings a connection says what it brings, and the
    // table is checked, as it is compiled, to lead only where the phase's connection is the one there is.
    enum class Phase {
        opening,         // the file is being opened (no connection yet)
        writable,        // read and written
        probing,         // writable again after a full disk with nothing held: the next write shows whether there is room
        holding,         // a write met a full disk: every change is held in order and written once there is room
        waitingForRoom,  // the connection only reads, for a full disk: changes held; opened for writing once there is room
        reopening,       // the disk has room again: the connection that only read is gone, one that writes is being made
        readOnly,        // the file cannot be written (no permission): changes are held for the session
        mending,         // damage found: the connection is the mend's, which carries what it reads into a new store
        kept,            // damaged, and no new store could be made: what could be read holds for the session
        closed,          // no store: none could be opened, the mend was stopped, or the app has ended
        any,             // in a row: whatever the phase is, which the row leaves as it is
    };
    // What the connection of a phase can do.
    enum class Connection { none, reads, writes };
    enum class Event {
        opened,               // the file opened for writing (brings a connection that writes)
        openedReadOnly,       // the file can only be read (brings a connection that reads)
        openedOnFullDisk,     // the file can only be read, the disk being full (brings a connection that reads)
        openedKept,           // the file is damaged and no new store could be made
        lost,                 // no connection could be made (at the open, or when opening again)
        damage,               // SQLite found the file damaged
        mended,               // a new store took the damaged file's place (brings a connection that writes)
        mendedOnFullDisk,     // a new store was made, but only reads until there is room to move it in (brings one that reads)
        mendKept,             // no new store could be made
        mendStopped,          // the mend was stopped (the app is ending)
        wrote,                // a write went through
        diskFull,             // a write met a full disk
        tried,                // a store holding for a full disk tries to write again
        roomOnDisk,           // the file system says the disk has room for what is held
        reopened,             // a connection for writing was made, changes being held (brings one that writes)
        reopenedNothingHeld,  // the same with nothing held (brings one that writes)
        reopenedReadOnly,     // no connection for writing could be made yet: the file read again (brings one that reads)
        room,                 // the held changes were written
        roomNothingHeld,      // a connection for writing came back with nothing held
        indexesChecked,       // the whole check passed the indexes (or rebuilt them)
        retryQueued,          // a retry was put on the background queue
        retried,              // the retry on the background queue runs
        noticeShown,          // the opening notice was shown
        ended,                // the app's end
    };
    enum class Action {
        none,
        mend,            // the connection goes to the mend (counted)
        mendFoundLater,  // the same, for damage found after the open: the person is told once the mend ends
        mended,          // the new store's record taken; its indexes are trusted (built with its rows); told when found later
        mendedOnFullDisk,  // the new store's record taken; retries timed from now; told when found later (told again once in)
        keep,            // what could be read holds for the session; told when found later
        mendStopped,     // the end stopped the mend: the changes held before it are what is lost
        tellHolding,     // tell that changes are held until there is room (once); time the retries from now
        waitForRoom,     // time the retries from now
        noteTry,         // the last try is now
        letGo,           // the connection that only reads is closed (it may hold the file alone)
        trustIndexes,    // writes go through the indexes without looking past them
        caughtUp,        // a replacement not told yet (the disk filled first) is told now
        queueRetry,      // a retry waits on the background queue, one at a time
        retried,         // no retry waits any more
        noticeShown,     // the replacement's notice was shown: its record in the store is cleared while it can be written
        close,           // close the file (a private copy read in its place goes too)
    };
    struct Row {
        Phase from;
        Event event;
        Phase to;
        Action action;
    };
    static const Row table[];
    // What a replacement did, for the notice.
    struct Replacement {
        bool happened = false;  // the file was replaced, this session or by one before that left it untold
        std::filesystem::path setAside;
        Carried carried;
        bool foundLater = false;
        bool untold = false;       // its record in the store is not cleared yet
        bool told = false;         // the person was told
        bool noticeShown = false;  // by the opening notice, which clears the record
    };
    struct Session {
        Phase phase = Phase::opening;
        StoreError::Kind cause = StoreError::Kind::readOnly;  // why changes are held
        bool indexesChecked = false;                          // writes may trust the indexes
        Replacement last;
        double lastTry = 0;        // when a store holding for a full disk last tried to write
        bool retryQueued = false;  // a retry waits on the background queue
        unsigned mends = 0;        // damage handled this session
        bool mendStopped = false;  // the end came while damage was being mended
    };
    // What an event brings: the connection it made, what a replacement did, why changes are held.
    struct Found {
        sqlite3* db = nullptr;
        std::optional<Replacement> last;
        std::optional<StoreError::Kind> cause;
    };

    // Moves the session along the table's row for (phase, event) and runs its action; an event with no
    // row for the phase changes nothing (and what it brings is let go). The only place the session and
    // the connection change.
    void on(Event event, Found found);
    void on(Event event);
    static constexpr Connection connectionIn(Phase phase);
    // What an event brings, when it brings a connection.
    static constexpr std::optional<Connection> brings(Event event);
    static constexpr bool letsConnectionGo(Action action);
    // Every row leads where the phase's connection is the one the session has then.
    static constexpr bool tableKeepsConnections();
    bool writablePhase() const;
    bool holdingForRoom() const;
    // Tells the person what a mend of damage found after the open came to.
    void tellMend();
    // The report the notice tells, made from the session.
    OpeningReport reportOfSession() const;

    // The opening, with the store held.
    void open();
    // Reads every setting into memory (the values reads answer from), with the store held.
    void loadValues();
    // What reads see, with the changes held on top, laid over what a damaged file gives.
    StoreFile::Changes heldOverValues() const;
    // Keeps the report openingReport() answers from, taken with the store held.
    void keepReport();
    // Each id (key) stored in more than one row becomes one row: the newest text, at the first's place.
    bool mergeRowsSharingAnId();
    // The findings of PRAGMA integrity_check on `db`; empty when the file is whole.
    static std::vector<std::string> integrityProblems(sqlite3* db, const OpeningStop* stop = nullptr);
    // The same, read on a connection of its own opened for the check; none when the check was stopped or
    // could not read the file.
    std::optional<std::vector<std::string>> integrityProblemsAside() const;
    // Until the whole check has passed the indexes, a write first finds each of its keys both through the
    // index of `table` (on to the row's `text`) and past it: an index that leads elsewhere is rebuilt from the table before the
    // write goes through it (so the write never lands on another row), and damage the look-up meets fails
    // the write as damage. True when the write may go on.
    bool indexAgrees(const char* table, const char* key, const char* text, const std::vector<std::string_view>& keys);
    // Rebuilds every index from its table, rows sharing an id or key made one first (the newest text).
    bool rebuildIndexes();
    // Runs the mend the session is in (Phase::mending) on the connection handed to it.
    void mend();
    // Carries what the damaged file `source` reads gives, with the changes held, into a new store that
    // takes its place; when none can be made, holds them all for the session instead.
    void replace(sqlite3* source);
    // No new store could be made (`outcome` kept): what could be read, with every change after it,
    // holds for the session.
    void holdKept(StoreFile::Outcome outcome, Carried carried);
    // Damage SQLite reported after the open: handled as at open, and told through the handler. Reads
    // call it too: the store's content as read stays the same, only the file under it changes.
    void damageFound(const std::string& what) const;
    // True when the connection's last error says the file is damaged.
    bool damagedNow() const;
    // The error of a write that cannot reach the file, marked held, after a try at writing again; none
    // when the store can be written.
    std::optional<StoreError> holding();
    // The error a change held now comes back with.
    StoreError heldError() const;
    void hold(const RecordChange& change);
    // A store holding for a full disk writes again when it can (the held changes first); at most every
    // few seconds unless `due`.
    void retryWriting(bool due = false);
    bool writeHeld();
    // While changes are held for a full disk, a retry waits on the shared background queue, one at a time.
    void keepTrying();
    void retryHeld();
    // A write: made in one transaction, or held (by `hold`) while the store cannot be written.
    StoreResult write(const std::function<bool()>& body, const std::function<StoreResult(const StoreError&)>& hold);
    void close();
    bool migrate(const LegacyList& legacy);
    bool hasTable(const char* name) const;
    void restrictFiles() const;
    bool writeLocked(const Entries& entries);
    Entries shownEntries(const std::vector<std::string>& keys) const;
    // Writes the settings in one transaction, or holds them while the store cannot be written.
    StoreResult writeEntries(const Entries& entries);
    bool removeRecordsLocked(const std::vector<std::string>& ids);
    bool putRecordsLocked(const Entries& records);
    // Runs `body` in one durable transaction; the first failure inside it is the result.
    StoreResult transaction(const std::function<bool()>& body);
    bool exec(const char* sql) const;
    // Notes a failed call: the first one inside a transaction is kept for its result (and printed
    // once when the transaction ends); outside one it is printed at once.
    void fail(const std::string& what) const;
    // A statement prepared once per open connection and kept in `slot`; null when it cannot be prepared.
    sqlite3_stmt* kept(sqlite3_stmt*& slot, const char* sql);
    void report(const std::string& what) const;
    // The newest text stored for the record `id`, read past the index; none when there is none.
    std::optional<std::string> newestRecordText(const std::string& id) const;

    std::filesystem::path file_;
    LegacyList legacy_;
    mutable std::mutex mutex_;
    // Guards only what reads answer from: never held while SQLite works.
    mutable std::mutex valuesMutex_;
    std::map<std::string, SharedText, std::less<>> values_;
    OpeningReport report_;
    std::shared_ptr<OpeningStop> stop_;
    StoreFile life_;
    sqlite3* db_ = nullptr;
    // The damaged file's connection, handed to the mend (Phase::mending).
    sqlite3* mending_ = nullptr;
    sqlite3_stmt* putRecord_ = nullptr;
    sqlite3_stmt* putEntry_ = nullptr;
    bool filesRestricted_ = false;
    Session session_;
    std::function<void(const OpeningReport&)> damageHandler_;
    std::function<void(const OpeningReport&)> holdingHandler_;
    // What a waiting retry reaches the store through: none once the store is gone.
    struct RetryGuard {
        explicit RetryGuard(KeyValueStore* to) : store(to) {}
        std::mutex mutex;
        KeyValueStore* store;
    };
    std::shared_ptr<RetryGuard> retryGuard_ = std::make_shared<RetryGuard>(this);
    Held held_;
    // Books whose rows were made one this session, in the order merged: a reading of the library that
    // passed their first row gives them again with the text kept.
    std::vector<std::string> mergedBooks_;
    bool inTransaction_ = false;
    mutable std::optional<StoreError> failure_;
    mutable bool failureDamaged_ = false;  // the transaction's failure was damage
};

}  // namespace vireloom
