#pragma once
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "StoreResult.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vireloom {

// The settings database in one SQLite file: settings as key -> text, and records (the library's books)
// as id -> text, one row each, in the order they were first written. Every write is one durable
// transaction (WAL journal, synchronous=FULL). The file and its -wal/-shm companions are private to
// the user (0600) inside a private folder (0700). Safe to use from several threads.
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
        setAside,   // the file could not be read: it was moved aside whole and a new one made
        failed,     // no store: nothing is read, every write fails
    };

    // Opens (creating when missing) the database file. A file that cannot be written but can be read
    // is opened read-only. A file that is not a readable database (a cut-short copy, a foreign header)
    // is never overwritten: it is renamed with its -wal/-shm companions to
    // "<name>.damaged-<seconds><extension>" beside it, and a new store is made. Problems go to the
    // console once.
    explicit KeyValueStore(std::filesystem::path file, LegacyList legacy = {});
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool isOpen() const;
    const std::filesystem::path& file() const { return file_; }
    Opening opening() const { return opening_; }
    // Where a damaged file was moved (with Opening::setAside).
    const std::filesystem::path& setAsideFile() const { return setAsideFile_; }

    std::optional<std::string> text(const std::string& key) const;
    std::vector<std::string> keys() const;

    // Every write is all or nothing: a failure (a full disk, a read-only store, a disk error) leaves
    // the store as it was, prints one console line and comes back as the error.

    // Replaces the text under the key.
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

private:
    bool open(const LegacyList& legacy, bool& damaged);
    bool openReadOnly(bool& damaged);
    bool setAside();
    void close();
    bool migrate(const LegacyList& legacy);
    bool hasTable(const char* name) const;
    void restrictFiles() const;
    std::optional<std::string> readLocked(const std::string& key) const;
    bool writeLocked(const Entries& entries);
    bool putRecordsLocked(const Entries& records);
    // Runs `body` in one durable transaction; the first failure inside it is the result.
    StoreResult transaction(const std::function<bool()>& body);
    // The error of a write that cannot start: a read-only store, or none at all.
    std::optional<StoreError> unwritable() const;
    bool exec(const char* sql) const;
    // Notes a failed call: the first one inside a transaction is kept for its result (and printed
    // once when the transaction ends); outside one it is printed at once.
    void fail(const std::string& what) const;
    // A statement prepared once per open connection and kept in `slot`; null when it cannot be prepared.
    sqlite3_stmt* kept(sqlite3_stmt*& slot, const char* sql);
    void report(const std::string& what) const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* putRecord_ = nullptr;
    sqlite3_stmt* putEntry_ = nullptr;
    bool filesRestricted_ = false;
    Opening opening_ = Opening::opened;
    std::filesystem::path setAsideFile_;
    bool inTransaction_ = false;
    mutable std::optional<StoreError> failure_;
};

}  // namespace vireloom
