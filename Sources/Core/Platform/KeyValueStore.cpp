/*
 * Stores text under text keys in one SQLite table; the database is opened in the constructor, and
 * mutex_ guards every public call. open creates the folder and file with owner-only modes, turns
 * on WAL and full sync, and creates the table. If any step fails, the constructor leaves db_ null,
 * and every reader and writer checks for that. Every write goes through update, which wraps an
 * optional read and a batch of upserts in one BEGIN IMMEDIATE transaction and then narrows the
 * file modes again.
 */
#include "KeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Console.h"

namespace vireloom {

namespace fs = std::filesystem;

namespace {
constexpr int busyTimeoutMs = 5000;

// A prepared statement that finalizes itself.
class Statement {
public:
    // If prepare fails, stmt_ stays null and operator bool reports it; sqlite3_finalize accepts
    // null.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    void bind(int index, const std::string& text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes. The explicit size keeps embedded NUL
        // bytes.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};
}  // namespace

KeyValueStore::KeyValueStore(fs::path file) : file_(std::move(file)) {
    std::lock_guard lock(mutex_);
    if (!open()) {
        // open can fail after sqlite3_open_v2 has already produced a handle, so the handle is
        // closed here and db_ is set to null to mark the store as unusable.
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

KeyValueStore::~KeyValueStore() {
    std::lock_guard lock(mutex_);
    if (db_) sqlite3_close_v2(db_);
}

bool KeyValueStore::isOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

bool KeyValueStore::open() {
    std::error_code ec;
    fs::path folder = file_.parent_path();
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
        // owner_all with replace sets the folder to 0700, dropping any wider mode. Errors land in
        // ec and are not checked.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // Made private before SQLite opens it; SQLite gives the -wal and -shm files the same mode.
    int fd = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        report("cannot create " + file_.string());
        return false;
    }
    ::fchmod(fd, 0600);
    ::close(fd);

    // FULLMUTEX also serializes SQLite's own use of the connection, on top of mutex_.
    if (sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        report(db_ ? sqlite3_errmsg(db_) : "cannot open");
        return false;
    }
    // Waits up to 5000 ms for another connection's lock before failing with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // In WAL mode readers don't block the writer, and synchronous=FULL syncs at each commit.
    // WITHOUT ROWID stores the rows by their primary key.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
        !exec("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID"))
        return false;
    // Once WAL is on, the -wal and -shm files can exist, so they get 0600 as well.
    restrictFiles();
    return true;
}

void KeyValueStore::restrictFiles() const {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::path p = file_.string() + suffix;
        ::chmod(p.c_str(), 0600);  // a missing companion is fine
    }
}

bool KeyValueStore::exec(const char* sql) const {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
    // The message from sqlite3_exec is preferred and must be released with sqlite3_free, which
    // also accepts null.
    report(error ? error : sqlite3_errmsg(db_));
    sqlite3_free(error);
    return false;
}

void KeyValueStore::report(const std::string& what) const { Console::log("Settings store error: " + what); }

std::optional<std::string> KeyValueStore::readLocked(const std::string& key) const {
    Statement stmt(db_, "SELECT value FROM settings WHERE key = ?1");
    if (!stmt) return std::nullopt;
    stmt.bind(1, key);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW) return std::nullopt;
    auto data = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    // The length comes from sqlite3_column_bytes, so text with embedded NUL bytes comes back
    // whole.
    return std::string(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), 0)));
}

bool KeyValueStore::writeLocked(const Entries& entries) {
    // Upsert: a new key is inserted, and an existing key gets the new value.
    Statement stmt(db_, "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    if (!stmt) return false;
    for (const auto& [key, text] : entries) {
        stmt.bind(1, key);
        stmt.bind(2, text);
        if (sqlite3_step(stmt.get()) != SQLITE_DONE) {
            report(sqlite3_errmsg(db_));
            return false;
        }
        // The statement is reset so the same prepared statement can be stepped for the next entry;
        // the next binds overwrite the old ones.
        sqlite3_reset(stmt.get());
    }
    return true;
}

std::optional<std::string> KeyValueStore::text(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (!db_) return std::nullopt;
    return readLocked(key);
}

std::vector<std::string> KeyValueStore::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    if (!db_) return out;
    // ORDER BY key returns the keys sorted by their bytes, SQLite's default BINARY collation.
    Statement stmt(db_, "SELECT key FROM settings ORDER BY key");
    while (stmt && sqlite3_step(stmt.get()) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
    return out;
}

bool KeyValueStore::setText(const std::string& key, const std::string& text) { return setTexts({{key, text}}); }

bool KeyValueStore::setTexts(const Entries& entries) {
    // An empty key makes update skip the read and pass nullopt; the given entries are returned
    // unchanged.
    return update({}, [&](const std::optional<std::string>&) { return entries; });
}

bool KeyValueStore::update(const std::string& key,
                           const std::function<Entries(const std::optional<std::string>& current)>& change) {
    std::lock_guard lock(mutex_);
    if (!db_) return false;
    // IMMEDIATE takes the write lock before the read, so no other connection can write between the
    // read and the write.
    if (!exec("BEGIN IMMEDIATE")) return false;
    // change runs while mutex_ is held. A call from it back into this store would block on the
    // non-recursive mutex.
    Entries entries = change(key.empty() ? std::nullopt : readLocked(key));
    // An empty batch or a failed write rolls back. For example, a change that returns {} leaves
    // the database untouched and returns false.
    if (entries.empty() || !writeLocked(entries)) {
        exec("ROLLBACK");
        return false;
    }
    if (!exec("COMMIT")) {
        // A failed COMMIT can leave the transaction open, so ROLLBACK ends it.
        exec("ROLLBACK");
        return false;
    }
    // A commit can create the -wal and -shm files, so their modes are narrowed after each write.
    restrictFiles();
    return true;
}

}  // namespace vireloom
