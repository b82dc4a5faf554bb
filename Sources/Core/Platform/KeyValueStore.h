#pragma once
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace vireloom {

// The settings database: key -> text in one SQLite file, every write one durable transaction
// (WAL journal, synchronous=FULL). The file and its -wal/-shm companions are private to the user
// (0600) inside a private folder (0700). Safe to use from several threads.
class KeyValueStore {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // Opens (creating when missing) the database file. A store that cannot be opened reads nothing
    // and refuses writes; the reason goes to the console once.
    explicit KeyValueStore(std::filesystem::path file);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool isOpen() const;
    const std::filesystem::path& file() const { return file_; }

    std::optional<std::string> text(const std::string& key) const;
    std::vector<std::string> keys() const;

    // Replaces the text under the key; false when nothing was written.
    bool setText(const std::string& key, const std::string& text);
    // Writes every entry in one transaction.
    bool setTexts(const Entries& entries);
    // Reads the key's current text and writes what `change` returns, all in one transaction, so that no
    // other write comes between the read and the write. An empty answer writes nothing.
    bool update(const std::string& key, const std::function<Entries(const std::optional<std::string>& current)>& change);

private:
    bool open();
    void restrictFiles() const;
    std::optional<std::string> readLocked(const std::string& key) const;
    bool writeLocked(const Entries& entries);
    bool exec(const char* sql) const;
    void report(const std::string& what) const;

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace vireloom
