#include "StoreFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "OpeningStop.h"
#include "Platform/Console.h"
#include "Rx/Clock.h"
#include "StoreFileOps.h"

namespace vireloom {

namespace fs = std::filesystem;

namespace {
constexpr int busyTimeoutMs = 5000;
constexpr const char* schema =
    "CREATE TABLE IF NOT EXISTS settings_values (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS books (id TEXT PRIMARY KEY NOT NULL, json TEXT NOT NULL)";
constexpr const char* bothTables = "SELECT count(*) FROM settings_values; SELECT count(*) FROM books";
// The names a replacement works under, beside the live file.
constexpr const char* buildingName = "replacing";
constexpr const char* readyName = "replaced";
// A replacement of an empty store by the rows of the file set aside under the same tag, when ready.
constexpr const char* refilledName = "refilled";
constexpr const char* asideName = "damaged";

std::string_view columnView(sqlite3_stmt* stmt, int column) {
    auto data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return std::string_view(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// A prepared statement that finalizes itself.
struct Query {
    Query(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Query() { sqlite3_finalize(stmt); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    sqlite3_stmt* stmt = nullptr;
};

bool unreadable(int code) { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT; }

// Why a file cannot be written or made: a full disk, or (whatever else) no right to.
StoreError::Kind causeOf(sqlite3* db) {
    return StoreFile::kindOf(db) == StoreError::Kind::diskFull ? StoreError::Kind::diskFull : StoreError::Kind::readOnly;
}

StoreError::Kind kindOfErrno() {
    return errno == ENOSPC || errno == EFBIG || errno == EDQUOT ? StoreError::Kind::diskFull : StoreError::Kind::readOnly;
}

// True when this thread may open the file for writing. Tried for real rather than asked with access(),
// which answers for the process's real user, not for the identity that opens files.
bool writable(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno != EACCES && errno != EPERM && errno != EROFS;
    ::close(fd);
    return true;
}

// True when the folder takes new files from this thread: an unnamed file is made there, which leaves
// nothing behind. A file system without such files is taken at its word.
bool takesFiles(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
    return fd >= 0 || (errno != EACCES && errno != EPERM && errno != EROFS);
}

// The path as it goes into a "file:" URI: the characters that URIs give a meaning escaped.
std::string uriPath(const fs::path& file) {
    std::string out;
    for (char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            static const char hex[] = "0123456789abcdef";
            out += '%';
            out += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

bool present(const fs::path& file) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

}  // namespace

StoreFile::StoreFile(fs::path file, StoreFileOps& ops, std::shared_ptr<OpeningStop> stop)
    : file_(std::move(file)), ops_(ops), stop_(stop ? std::move(stop) : std::make_shared<OpeningStop>()) {}

StoreFile::~StoreFile() = default;

StoreError::Kind StoreFile::kindOf(sqlite3* db) {
    const int code = sqlite3_extended_errcode(db) & 0xff, system = sqlite3_system_errno(db);
    if (code == SQLITE_FULL || system == ENOSPC || system == EFBIG || system == EDQUOT)
        return StoreError::Kind::diskFull;
    if (code == SQLITE_READONLY || system == EROFS || system == EACCES || system == EPERM)
        return StoreError::Kind::readOnly;
    return StoreError::Kind::io;
}

fs::path StoreFile::named(const std::string& what, const std::string& tag) const {
    return file_.parent_path() / (file_.stem().string() + "." + what + "-" + tag + file_.extension().string());
}

bool StoreFile::stopped() const { return stop_->stopped(); }

void StoreFile::report(const std::string& what) const { Console::log("Settings store error: " + what); }

sqlite3* StoreFile::connect(const std::string& name, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        report(db ? sqlite3_errmsg(db) : "cannot open " + name);
        sqlite3_close_v2(db);
        return nullptr;
    }
    // Waits for a lock stop when the opening is stopped; the store's own waits take over once open.
    sqlite3_busy_handler(db, &OpeningStop::busy, stop_.get());
    stop_->watch(db);
    return db;
}

StoreFile::Check StoreFile::check(sqlite3* db) const {
    // Quietly: the caller tells what the answer means.
    Query check(db, "PRAGMA quick_check");
    int code = check.stmt ? sqlite3_step(check.stmt) : sqlite3_errcode(db);
    if (stopped()) return Check::stopped;
    const bool whole = code == SQLITE_ROW && columnView(check.stmt, 0) == "ok";
    if (code == SQLITE_ROW && !whole) {
        report(file_.string() + " fails the database check: " + std::string(columnView(check.stmt, 0)));
        return Check::damaged;
    }
    if (whole) code = sqlite3_step(check.stmt);
    if (whole && code == SQLITE_DONE) return Check::whole;
    if (unreadable(code) || unreadable(sqlite3_errcode(db))) {
        report(file_.string() + " is not a readable database: " + sqlite3_errmsg(db));
        return Check::damaged;
    }
    return Check::unreadable;
}

bool StoreFile::prepareForWriting(sqlite3* db) const {
    return sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_exec(db, bothTables, nullptr, nullptr, nullptr) == SQLITE_OK;
}

sqlite3* StoreFile::open() {
    recover();
    const fs::path folder = file_.parent_path();
    std::error_code ec;
    // A folder the app makes is private; one that exists keeps the mode its owner gave it.
    if (!folder.empty() && !fs::exists(folder, ec) && fs::create_directories(folder, ec))
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    const bool existed = present(file_);
    state_ = State::checking;
    // A store in a folder its owner closed to writing is only read, even where its files could be written.
    if (existed && (!writable(file_) || !takesFiles(folder))) {
        cause_ = StoreError::Kind::readOnly;
        return openReadOnly();
    }
    if (!existed && !ops_.create(file_)) {
        report("cannot create " + file_.string() + ": " + std::strerror(errno));
        state_ = State::failed;
        return nullptr;
    }
    sqlite3* db = connect(file_.string(), SQLITE_OPEN_READWRITE);
    if (!db) {
        state_ = State::failed;
        return nullptr;
    }
    // Nothing is written before SQLite has read the file whole (its log replayed) and checked it.
    const Check checked = check(db);
    if (checked == Check::whole && prepareForWriting(db)) return empty(db) ? carryAside(db) : settled(db, State::open);
    if (checked == Check::damaged) return salvaged(db);
    const auto kind = causeOf(db);
    // A file another connection holds is not one this app can read some other way.
    const bool held = (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY;
    report(sqlite3_errmsg(db));
    release(db);
    if (checked == Check::stopped || stopped() || !existed || held) {
        state_ = State::failed;
        return nullptr;
    }
    // A file that cannot be written where it is (a folder that takes no new file, a disk full before
    // the start) can still be read.
    cause_ = kind;
    return openReadOnly();
}

void StoreFile::release(sqlite3* db) {
    // No longer one a stop may interrupt, before it is gone.
    stop_->watch(nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
}

sqlite3* StoreFile::settled(sqlite3* db, State state) {
    sqlite3_busy_timeout(db, busyTimeoutMs);
    stop_->watch(nullptr);
    state_ = state;
    return db;
}

sqlite3* StoreFile::salvaged(sqlite3* db) {
    rows_ = salvage(db);
    release(db);
    state_ = stopped() ? State::failed : State::damaged;
    return nullptr;
}

sqlite3* StoreFile::openReadOnly() {
    // Three ways, each tried quietly. A reader shares the log's index in the -shm file beside it. Where
    // that cannot be made (a folder that cannot be written, a full disk), a connection that holds the
    // file alone keeps the index in its own memory, the log read all the same; it needs the file opened
    // for writing, and is kept from writing anything. A file that cannot be written at all is read as it
    // stands, which leaves out what a log holds: only when the log holds nothing.
    std::error_code ec;
    const bool journalEmpty = fs::file_size(file_.string() + "-wal", ec) == 0 || ec;
    const std::string uri = "file:" + uriPath(file_);
    struct Way {
        std::string name;
        int flags;
        const char* setup;
    };
    std::vector<Way> ways = {{uri + "?mode=ro", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr}};
    if (writable(file_))
        ways.push_back({file_.string(), SQLITE_OPEN_READWRITE, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA query_only=1"});
    if (journalEmpty) ways.push_back({uri + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr});
    std::string why;
    state_ = State::checking;
    for (const auto& way : ways) {
        sqlite3* db = connect(way.name, way.flags);
        if (!db) continue;
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const bool ready = !way.setup || sqlite3_exec(db, way.setup, nullptr, nullptr, nullptr) == SQLITE_OK;
        const Check checked = ready ? check(db) : Check::unreadable;
        if (checked == Check::whole && sqlite3_exec(db, bothTables, nullptr, nullptr, nullptr) == SQLITE_OK) {
            report(file_.string() + (cause_ == StoreError::Kind::diskFull ? " cannot be written (the disk is full)" : " cannot be written") +
                   "; it is opened read-only");
            return settled(db, State::readOnly);
        }
        if (checked == Check::damaged) return salvaged(db);
        why = sqlite3_errmsg(db);
        const bool held = (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY;
        release(db);
        if (checked == Check::stopped || held) break;
    }
    stop_->watch(nullptr);
    report(why.empty() ? "cannot read " + file_.string() : why);
    state_ = State::failed;
    return nullptr;
}

sqlite3* StoreFile::openForWriting() {
    // The file passed its check when it was opened and nothing else writes it: a connection for writing
    // needs no second check.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        if (prepareForWriting(db)) {
            state_ = State::open;
            return db;
        }
    }
    sqlite3_close_v2(db);
    return nullptr;
}

std::optional<StoreFile::Rows> StoreFile::takeRows() { return std::exchange(rows_, std::nullopt); }

StoreFile::Rows StoreFile::salvage(sqlite3* db) {
    // Each row on its own, so that one damaged page costs only the rows on it. Records are listed both
    // from the table and from its id index, which lives in other pages, and read one by one.
    Rows rows;
    {
        Query settings(db, "SELECT key, value FROM settings_values");
        int code = settings.stmt ? sqlite3_step(settings.stmt) : SQLITE_ERROR;
        for (; code == SQLITE_ROW; code = sqlite3_step(settings.stmt))
            rows.entries.emplace_back(columnView(settings.stmt, 0), columnView(settings.stmt, 1));
        rows.partly = code != SQLITE_DONE;
    }
    std::map<sqlite3_int64, std::string> listed;  // rowid -> id, in stored order
    bool listedWhole = false;
    for (const char* sql : {"SELECT rowid, id FROM books NOT INDEXED", "SELECT rowid, id FROM books INDEXED BY sqlite_autoindex_books_1"}) {
        Query list(db, sql);
        int code = list.stmt ? sqlite3_step(list.stmt) : SQLITE_ERROR;
        for (; code == SQLITE_ROW; code = sqlite3_step(list.stmt))
            listed.emplace(sqlite3_column_int64(list.stmt, 0), columnView(list.stmt, 1));
        listedWhole = listedWhole || code == SQLITE_DONE;
    }
    rows.partly = rows.partly || !listedWhole;
    Query read(db, "SELECT id, json FROM books WHERE rowid = ?1");
    for (const auto& [rowid, id] : listed) {
        if (read.stmt) sqlite3_bind_int64(read.stmt, 1, rowid);
        if (read.stmt && sqlite3_step(read.stmt) == SQLITE_ROW && columnView(read.stmt, 0) == id)
            rows.records.push_back({rowid, id, std::string(columnView(read.stmt, 1))});
        else
            ++rows.recordsLost;
        sqlite3_reset(read.stmt);
    }
    // The damaged file is kept as it is: closing this connection must not copy its log into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    return rows;
}

std::string StoreFile::freeTag() const {
    const std::string stamp = std::to_string(static_cast<long long>(std::floor(appClock().now())));
    auto taken = [&](const std::string& tag) {
        for (const char* what : {asideName, buildingName, readyName, refilledName})
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                if (present(named(what, tag).string() + suffix)) return true;
        return false;
    };
    std::string tag = stamp;
    for (int n = 2; taken(tag); ++n) tag = stamp + "-" + std::to_string(n);
    return tag;
}

bool StoreFile::empty(sqlite3* db) {
    // Only the two tables, both without a row: a store nobody has written to yet.
    Query rows(db, "SELECT (SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT IN ('settings_values', 'books'))"
                   " + EXISTS (SELECT 1 FROM settings_values) + EXISTS (SELECT 1 FROM books)");
    return rows.stmt && sqlite3_step(rows.stmt) == SQLITE_ROW && sqlite3_column_int64(rows.stmt, 0) == 0;
}

std::optional<std::string> StoreFile::newestAside() const {
    // "<stem>.damaged-<seconds>[-<n>]<extension>": the newest by its seconds, then its number.
    const fs::path folder = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
    const std::string prefix = file_.stem().string() + "." + asideName + "-", extension = file_.extension().string();
    std::optional<std::pair<std::pair<long long, long long>, std::string>> newest;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(extension) || name.size() <= prefix.size() + extension.size()) continue;
        const std::string tag = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
        long long seconds = 0, n = 1;
        char rest = 0;
        const int read = std::sscanf(tag.c_str(), "%lld-%lld%c", &seconds, &n, &rest);
        if (read < 1 || read > 2 || tag.find_first_not_of("0123456789-") != std::string::npos) continue;
        if (!newest || std::pair(seconds, n) > newest->first) newest.emplace(std::pair(seconds, n), tag);
    }
    if (!newest) return std::nullopt;
    return newest->second;
}

sqlite3* StoreFile::carryAside(sqlite3* db) {
    const auto tag = newestAside();
    if (!tag) return settled(db, State::open);
    const fs::path aside = named(asideName, *tag);
    // Read without a change to it or beside it. With commits in its log, by a connection that holds the
    // file alone: the log is read into memory, no index is made beside it, nothing is written and
    // nothing copied back at close. Without, as a file that does not change (SQLite would otherwise
    // make an empty log beside it).
    std::error_code ec;
    const bool logged = fs::file_size(aside.string() + "-wal", ec) > 0 && !ec;
    const std::string name = logged ? aside.string() : "file:" + uriPath(aside) + "?mode=ro&immutable=1";
    const int flags = logged ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    Rows rows;
    if (sqlite3* old = connect(name, flags)) {
        sqlite3_db_config(old, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (sqlite3_exec(old, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA query_only=1", nullptr, nullptr, nullptr) == SQLITE_OK)
            rows = salvage(old);
        release(old);
    }
    if (stopped()) {
        release(db);
        state_ = State::failed;
        return nullptr;
    }
    if (rows.records.empty() && rows.entries.empty()) return settled(db, State::open);
    report(file_.string() + " is empty and " + aside.string() + " holds a library; it is carried into a new store");
    release(db);
    if (sqlite3* replaced = replace(rows, *tag)) {
        rows_ = std::move(rows);
        return replaced;
    }
    if (stopped()) {
        state_ = State::failed;
        return nullptr;
    }
    // The empty store is where it was: it opens as it would have.
    return openForWriting();
}

sqlite3* StoreFile::replace(const Rows& rows, const std::string& asideTag) {
    // Refilling an empty store works under the tag of the file its rows came from, so that a start
    // that finds it ready knows that file.
    const bool refill = !asideTag.empty();
    const std::string tag = refill ? asideTag : freeTag();
    const fs::path building = named(buildingName, tag), ready = named(refill ? refilledName : readyName, tag);
    state_ = State::building;
    if (stopped() || !build(building, rows)) {
        abandon(building);
        if (stopped()) state_ = State::failed;
        return nullptr;
    }
    // Whole and durable under its own name: from here on a start finishes the replacement.
    if (!ops_.syncFile(building) || !ops_.rename(building, ready) || !ops_.syncFolder(file_.parent_path())) {
        cause_ = kindOfErrno();
        abandon(building);
        ops_.remove(ready);
        return nullptr;
    }
    state_ = State::ready;
    if (!finish(tag, refill)) {
        // The live file is where it was or the new one is in; the next start finishes either way.
        cause_ = kindOfErrno();
        state_ = State::damaged;
        return nullptr;
    }
    return openForWriting();
}

bool StoreFile::build(const fs::path& building, const Rows& rows) {
    if (!ops_.create(building)) {
        cause_ = kindOfErrno();
        report("cannot make a new store beside " + file_.string() + ": " + std::strerror(errno));
        return false;
    }
    sqlite3* db = connect(building.string(), SQLITE_OPEN_READWRITE);
    if (!db) return false;
    // The first failure tells why (a full disk, mostly); what fails after it only follows from it.
    std::optional<std::pair<StoreError::Kind, std::string>> failure;
    auto noted = [&](bool done) {
        if (!done && !failure) failure.emplace(causeOf(db), sqlite3_errmsg(db));
        return done;
    };
    // A rollback journal while it is built: the finished file stands alone, with no log beside it.
    bool built = noted(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE", nullptr,
                                    nullptr, nullptr) == SQLITE_OK) &&
                 noted(sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK);
    {
        // Rows keep their numbers, so a reading in batches goes on where it was; rows added meanwhile follow.
        Query put(db, "INSERT INTO books (rowid, id, json) VALUES (?1, ?2, ?3)");
        Query entry(db, "INSERT INTO settings_values (key, value) VALUES (?1, ?2)");
        built = built && noted(put.stmt && entry.stmt);
        for (bool numbered : {true, false}) {
            for (const auto& record : rows.records) {
                if (!built || (record.row != 0) != numbered) continue;
                if (numbered) sqlite3_bind_int64(put.stmt, 1, record.row);
                else sqlite3_bind_null(put.stmt, 1);
                sqlite3_bind_text(put.stmt, 2, record.id.data(), static_cast<int>(record.id.size()), SQLITE_STATIC);
                sqlite3_bind_text(put.stmt, 3, record.text.data(), static_cast<int>(record.text.size()), SQLITE_STATIC);
                built = noted(sqlite3_step(put.stmt) == SQLITE_DONE) && !stopped();
                sqlite3_reset(put.stmt);
            }
        }
        for (const auto& [key, value] : rows.entries) {
            if (!built) break;
            sqlite3_bind_text(entry.stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_text(entry.stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
            built = noted(sqlite3_step(entry.stmt) == SQLITE_DONE);
            sqlite3_reset(entry.stmt);
        }
    }
    built = built && noted(ops_.commit(db, "COMMIT"));
    // Written in the file's header: the store opens with its log from the start.
    built = built && noted(ops_.commit(db, "PRAGMA journal_mode=WAL"));
    if (!built && failure) {
        cause_ = failure->first;
        report("the new store could not be filled: " + failure->second);
    }
    // Closed as usual: a log its switch to WAL made goes with it.
    stop_->watch(nullptr);
    sqlite3_close_v2(db);
    return built;
}

void StoreFile::abandon(const fs::path& building) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ops_.remove(building.string() + suffix);
    state_ = State::damaged;
}

bool StoreFile::finish(const std::string& tag, bool refill) {
    // The damaged file first, then its log and index, each under a second name: the live names still
    // hold them all until the new store is ready to take their place. Nothing already there is replaced.
    // An empty store refilled from the file set aside under the tag has nothing to keep.
    const fs::path aside = named(asideName, tag), folder = file_.parent_path();
    state_ = State::settingAside;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path live = file_.string() + suffix;
        if (!refill && present(live) && !ops_.keep(live, aside.string() + suffix)) {
            report("cannot keep the damaged " + live.string() + ": " + std::strerror(errno));
            return false;
        }
    }
    if (!ops_.syncFolder(folder)) return false;
    // The log must go before the new store comes in, or SQLite would read it as the new store's.
    if (!ops_.remove(file_.string() + "-wal") || !ops_.remove(file_.string() + "-shm")) return false;
    state_ = State::movingIn;
    if (!ops_.rename(named(refill ? refilledName : readyName, tag), file_) || !ops_.syncFolder(folder)) return false;
    setAsideFile_ = aside;
    Console::log("Settings store error: " + (refill ? "what " + aside.string() + " still gave is in a new store"
                                                    : "the damaged store was kept as " + aside.string() + "; a new one is made"));
    return true;
}

void StoreFile::recover() {
    // A replacement a stopped process left: half built, it is made again from the damaged file (or the
    // file set aside); ready, it is finished.
    const fs::path folder = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
    const std::string building = file_.stem().string() + "." + buildingName + "-", extension = file_.extension().string();
    std::vector<std::string> leftover;
    std::vector<std::pair<std::string, bool>> tags;  // (tag, refilling an empty store)
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with(building)) leftover.push_back(name);
        for (const char* what : {readyName, refilledName}) {
            const std::string ready = file_.stem().string() + "." + what + "-";
            if (name.starts_with(ready) && name.ends_with(extension) && name.size() > ready.size() + extension.size())
                tags.emplace_back(name.substr(ready.size(), name.size() - ready.size() - extension.size()), what == refilledName);
        }
    }
    for (const auto& name : leftover) ops_.remove(folder / name);
    std::sort(tags.begin(), tags.end());
    if (tags.empty()) return;
    report("a replacement of " + file_.string() + " was left unfinished; it is finished now");
    if (finish(tags.back().first, tags.back().second)) finishedAtStart_ = true;
}

}  // namespace vireloom
