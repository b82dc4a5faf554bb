#include "StoreFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>

#include "OpeningStop.h"
#include "ProcessStart.h"
#include "Platform/AppError.h"
#include "Platform/Console.h"
#include "Rx/Clock.h"
#include "Sqlite.h"
#include "StoreFileOps.h"

namespace vireloom {

namespace fs = std::filesystem;

namespace {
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
// What a replacement has yet to tell the person, in the new store until it is shown.
constexpr const char* untoldTable = "untold_notice";

// Why a file cannot be written or made: a full disk, or (whatever else) no right to.
StoreError::Kind causeOf(sqlite3* db) {
    return StoreFile::kindOf(db) == StoreError::Kind::diskFull ? StoreError::Kind::diskFull : StoreError::Kind::readOnly;
}

StoreError::Kind kindOfErrno() {
    return AppError::isDiskFullErrno(errno) ? StoreError::Kind::diskFull : StoreError::Kind::readOnly;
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


// Binds without a copy: the text outlives the step. An empty text is bound as one, not as NULL.
void bindView(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// The two files hold the same bytes.
bool sameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec, ec2;
    if (fs::file_size(a, ec) != fs::file_size(b, ec2) || ec || ec2) return false;
    std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
    std::vector<char> one(1 << 16), two(1 << 16);
    while (first && second) {
        first.read(one.data(), static_cast<std::streamsize>(one.size()));
        second.read(two.data(), static_cast<std::streamsize>(two.size()));
        if (first.gcount() != second.gcount() || !std::equal(one.begin(), one.begin() + first.gcount(), two.begin())) return false;
    }
    return first.eof() && second.eof();
}

// The second name `to` stands for the file `from`: the same file, or a copy of it.
bool sameContent(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    return fs::equivalent(from, to, ec) || sameBytes(from, to);
}

// Whether the file still gives a row: a setting, or a book listed by the table or by its id index.
bool givesRows(sqlite3* db) {
    for (const char* sql : {"SELECT 1 FROM settings_values", "SELECT 1 FROM books NOT INDEXED",
                            "SELECT 1 FROM books INDEXED BY sqlite_autoindex_books_1"}) {
        Statement any(db, sql);
        if (any && sqlite3_step(any.get()) == SQLITE_ROW) return true;
    }
    return false;
}

const StoreFile::Changes noChanges{};

// The person's private folders for a copy read once, in the order tried: the runtime folder, then the
// cache folder.
std::vector<fs::path> privateFolders() {
    std::vector<fs::path> folders;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) folders.push_back(fs::path(runtime) / "vireloom");
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        folders.push_back(fs::path(cache) / "vireloom");
    else if (const char* home = std::getenv("HOME"); home && *home)
        folders.push_back(fs::path(home) / ".cache" / "vireloom");
    return folders;
}

constexpr const char* copyPrefix = "store-";

// A name for a private copy folder of this process: "store-<pid>-<start>-<n>", n counting the copies
// it made (the start left empty where unknown).
std::string copyFolderName() {
    static std::atomic<long long> made{0};
    const auto pid = static_cast<long long>(::getpid());
    return copyPrefix + std::to_string(pid) + "-" + processStart(pid) + "-" + std::to_string(++made);
}

// True when the process that named a copy folder `name` may still run: its number is in use by a process
// started when the name says (any, for a name without the start, as earlier versions gave).
bool copyOwnerRuns(const std::string& name) {
    const std::string rest = name.substr(std::strlen(copyPrefix));
    const auto dash = rest.find('-');
    const std::string pid = rest.substr(0, dash);
    const std::string start = dash == std::string::npos ? "" : rest.substr(dash + 1, rest.find('-', dash + 1) - dash - 1);
    if (pid.empty() || pid.size() > 18 || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;  // not a name this app gives
    const std::string now = processStart(std::stoll(pid));
    return !now.empty() && (start.empty() || now == start);
}

// Removes the private copies that processes no longer running left (a kill, a crash). Two apps on other
// data folders may share these folders: a copy is removed only when the process its name tells is gone
// and nothing holds its folder's lock (a process in another process namespace, whose number tells
// nothing here, holds it while it runs).
void removeLeftCopies() {
    for (const auto& folder : privateFolders()) {
        std::vector<fs::path> left;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.starts_with(copyPrefix) && !copyOwnerRuns(name)) left.push_back(it->path());
        }
        for (const auto& copy : left) {
            const int lock = ::open(copy.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (lock < 0) continue;
            if (::flock(lock, LOCK_EX | LOCK_NB) == 0) fs::remove_all(copy, ec);
            ::close(lock);
        }
    }
}

}  // namespace

// What the steps of one run hand on to each other, and the outcome they build.
struct StoreFile::Run {
    Outcome out;
    sqlite3* db = nullptr;          // the live connection, once open
    State liveEnd = State::open;    // what it ends as: open, or readOnly
    sqlite3* source = nullptr;      // building, salvaging: reads the damaged file (closed by the run)
    const Changes* changes = &noChanges;  // laid over what the damaged file gives
    std::string tag;                // the replacement's
    bool refill = false;            // it refills an empty store from the file set aside under its tag
    bool fromStart = false;         // finishing what a stopped process left
    bool indexBefore = true;        // the live file's -shm was there before this run
};

// One row per step: the state it runs in, what it does, and where each of its edges leads. A stop,
// and an edge the row does not list, ends the run failed.
struct StoreFile::Step {
    State state;
    Edge (StoreFile::*run)(Run&);
    std::initializer_list<std::pair<Edge, State>> next;
};

// clang-format off
const StoreFile::Step StoreFile::steps[] = {
    {State::finishing,    &StoreFile::finishLeft,     {{Edge::done, State::checking}, {Edge::left, State::settingAside}}},
    {State::settingAside, &StoreFile::setAside,       {{Edge::done, State::movingIn}, {Edge::failed, State::readingReady}}},
    {State::movingIn,     &StoreFile::moveIn,         {{Edge::done, State::checking}, {Edge::failed, State::readingReady}}},
    {State::readingReady, &StoreFile::readReady,      {{Edge::done, State::readOnly}, {Edge::failed, State::kept}}},
    {State::checking,     &StoreFile::checkLive,      {{Edge::done, State::settling}, {Edge::empty, State::carrying},
                                                       {Edge::damaged, State::damaged}, {Edge::unwritable, State::readingOnly}}},
    {State::readingOnly,  &StoreFile::readAsItStands, {{Edge::done, State::settling}, {Edge::empty, State::carrying},
                                                       {Edge::damaged, State::damaged}}},
    {State::carrying,     &StoreFile::readAside,      {{Edge::done, State::building}, {Edge::empty, State::settling}}},
    {State::settling,     &StoreFile::settle,         {{Edge::done, State::open}, {Edge::unwritable, State::readOnly}}},
    {State::building,     &StoreFile::buildReady,     {{Edge::done, State::settingAside}, {Edge::failed, State::salvaging}}},
    {State::salvaging,    &StoreFile::salvageKept,    {{Edge::done, State::kept}}},
};
// clang-format on

StoreFile::StoreFile(fs::path file, StoreFileOps& ops, std::shared_ptr<OpeningStop> stop)
    : file_(std::move(file)), ops_(ops), stop_(stop ? std::move(stop) : std::make_shared<OpeningStop>()) {}

StoreFile::~StoreFile() { dropPrivateCopy(); }

bool StoreFile::outOfInodes(const fs::path& folder) {
    struct statvfs disk {};
    // A file system that keeps no count of its files (f_files 0) is never out of them.
    if (::statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0 || disk.f_files == 0) return false;
    // The files kept for the superuser are the superuser's to make.
    return (::geteuid() == 0 ? disk.f_ffree : disk.f_favail) == 0;
}

StoreError::Kind StoreFile::kindOf(sqlite3* db) {
    const int code = sqlite3_extended_errcode(db) & 0xff, system = sqlite3_system_errno(db);
    if (code == SQLITE_FULL || AppError::isDiskFullErrno(system))
        return StoreError::Kind::diskFull;
    // A log or index file that cannot be made on a disk with no free inode: SQLite tries it again to
    // read, and keeps that try's error, so the file system is asked.
    if (code == SQLITE_CANTOPEN) {
        const char* name = sqlite3_db_filename(db, "main");
        if (name && *name && outOfInodes(fs::path(name).parent_path())) return StoreError::Kind::diskFull;
    }
    if (code == SQLITE_READONLY || system == EROFS || system == EACCES || system == EPERM)
        return StoreError::Kind::readOnly;
    return StoreError::Kind::io;
}

fs::path StoreFile::named(const std::string& what, const std::string& tag) const {
    return file_.parent_path() / (file_.stem().string() + "." + what + "-" + tag + file_.extension().string());
}

std::optional<StoreFile::Leftover> StoreFile::leftover(const std::string& name) const {
    const std::string stem = file_.stem().string() + ".", extension = file_.extension().string();
    using Kind = Leftover::Kind;
    for (const auto& [kind, what] : {std::pair(Kind::building, buildingName), std::pair(Kind::ready, readyName),
                                     std::pair(Kind::refilled, refilledName), std::pair(Kind::aside, asideName)}) {
        const std::string prefix = stem + what + "-";
        if (!name.starts_with(prefix)) continue;
        const std::string rest = name.substr(prefix.size());
        for (const char* companion : {"", "-wal", "-shm", "-journal"}) {
            const std::string end = extension + companion;
            if (rest.size() <= end.size() || !rest.ends_with(end)) continue;
            const std::string tag = rest.substr(0, rest.size() - end.size());
            // "<seconds>" or "<seconds>-<n>", digits only.
            long long seconds = 0, n = 1;
            const char* at = tag.data();
            const char* last = tag.data() + tag.size();
            auto number = [&](long long& into) {
                const char* from = at;
                while (at < last && *at >= '0' && *at <= '9' && at - from < 18) into = into * 10 + (*at++ - '0');
                return at > from;
            };
            bool ok = number(seconds);
            if (ok && at < last && *at == '-') {
                ++at;
                n = 0;
                ok = number(n);
            }
            if (!ok || at != last) return std::nullopt;
            return Leftover{kind, tag, {seconds, n}, companion};
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool StoreFile::stopped() const { return stop_->stopped(); }

void StoreFile::report(const std::string& what) const { Console::log("Settings store error: " + what); }

StoreFile::Outcome StoreFile::run(State from, Run& r) {
    state_ = from;
    for (;;) {
        const Step* step = std::find_if(std::begin(steps), std::end(steps), [&](const Step& s) { return s.state == state_; });
        if (step == std::end(steps)) break;  // an end
        const Edge edge = (this->*step->run)(r);
        State next = State::failed;
        for (const auto& [taken, to] : step->next)
            if (taken == edge && edge != Edge::stopped) next = to;
        state_ = next;
    }
    r.out.state = state_;
    if (state_ == State::open || state_ == State::readOnly || state_ == State::damaged) {
        r.out.db = std::exchange(r.db, nullptr);
    } else if (r.db) {
        release(std::exchange(r.db, nullptr));
    }
    if (r.source) release(std::exchange(r.source, nullptr));
    stop_->watch(nullptr);
    return std::move(r.out);
}

StoreFile::Outcome StoreFile::open() {
    removeLeftCopies();
    Run r;
    r.fromStart = true;
    return run(State::finishing, r);
}

StoreFile::Outcome StoreFile::replace(sqlite3* source, const Changes& changes) {
    Run r;
    r.source = source;
    r.changes = &changes;
    return run(State::building, r);
}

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
    Statement check(db, "PRAGMA quick_check");
    int code = check ? sqlite3_step(check.get()) : sqlite3_errcode(db);
    if (stopped()) return Check::stopped;
    const bool whole = code == SQLITE_ROW && columnView(check.get(), 0) == "ok";
    if (code == SQLITE_ROW && !whole) {
        report(file_.string() + " fails the database check: " + std::string(columnView(check.get(), 0)));
        return Check::damaged;
    }
    if (whole) code = sqlite3_step(check.get());
    if (whole && code == SQLITE_DONE) return Check::whole;
    if (unreadable(code) || unreadable(sqlite3_errcode(db))) {
        report(file_.string() + " is not a readable database: " + sqlite3_errmsg(db));
        return Check::damaged;
    }
    return Check::unreadable;
}

sqlite3* StoreFile::emptyInMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, schema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    unmade_ = true;
    return db;
}

bool StoreFile::prepareForWriting(sqlite3* db) const {
    return sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK &&
           sqlite3_exec(db, bothTables, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void StoreFile::release(sqlite3* db) {
    // No longer one a stop may interrupt, before it is gone.
    stop_->watch(nullptr);
    keepFromCheckpoint(db);
    sqlite3_close_v2(db);
}

void StoreFile::removeMadeIndex(const Run& r) {
    const fs::path index = file_.string() + "-shm";
    if (!r.indexBefore && present(index)) ops_.remove(index);
}

StoreFile::Edge StoreFile::finishLeft(Run& r) {
    // A replacement a stopped process left: half built, it is made again from the damaged file (or the
    // file set aside); ready, it is finished. Only names this app gives are touched.
    const fs::path folder = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
    std::vector<fs::path> halfBuilt, older;
    std::optional<Leftover> newest;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto found = leftover(it->path().filename().string());
        if (!found) continue;
        if (found->kind == Leftover::Kind::building) halfBuilt.push_back(it->path());
        if ((found->kind != Leftover::Kind::ready && found->kind != Leftover::Kind::refilled) || !found->companion.empty()) continue;
        if (newest && newest->order > found->order) {
            older.push_back(it->path());
        } else {
            if (newest) older.push_back(named(newest->kind == Leftover::Kind::refilled ? refilledName : readyName, newest->tag));
            newest = found;
        }
    }
    for (const auto& name : halfBuilt) ops_.remove(name);
    // A ready replacement older than another one was overtaken: moving it in would bring back an old library.
    for (const auto& name : older) ops_.remove(name);
    if (!newest) return Edge::done;
    r.tag = newest->tag;
    r.refill = newest->kind == Leftover::Kind::refilled;
    report("a replacement of " + file_.string() + " was left unfinished; finishing it");
    return Edge::left;
}

StoreFile::Kept StoreFile::keep(const fs::path& from, const fs::path& to, const fs::path& through) {
    if (ops_.keep(from, to)) return Kept::kept;
    // A name already there (a file system without links may refuse the link before it looks).
    if (present(to)) return sameContent(from, to) ? Kept::kept : Kept::taken;
    // No link here (a file system without them, or one that refuses them whatever the reason): a copy,
    // made whole under a name of the replacement first, so that one cut short by a kill is never
    // taken for the set-aside file (the next start removes it with the half-built replacement).
    return ops_.copy(from, through) && ops_.rename(through, to) ? Kept::kept : Kept::failed;
}

bool StoreFile::retag(Run& r) {
    const std::string tag = freeTag();
    if (!ops_.rename(named(readyName, r.tag), named(readyName, tag)) || !ops_.syncFolder(file_.parent_path())) return false;
    report("the names " + named(asideName, r.tag).string() + "* are taken by other files; the replacement takes the tag " + tag);
    r.tag = tag;
    return true;
}

StoreFile::Edge StoreFile::setAside(Run& r) {
    // The damaged file first, then its log and index, each under a second name: the live names still
    // hold them all until the new store is ready to take their place. An empty store refilled from
    // the file set aside under the tag has nothing to keep. A name another file already holds (one
    // not made by this app) is left as it is: the replacement takes a tag whose names are free, before
    // any name is given, so that a start that finds it ready sets the file aside under its tag.
    // The log's index is the exception: SQLite makes it again from the log, and no sync reaches it, so
    // after a power cut the live one and the synced copy set aside before it may differ. One already
    // under the tag's name is the app's own when the file and log there are, and is kept as it is.
    const char* const suffixes[] = {"", "-wal", "-shm"};
    auto isIndex = [](const char* suffix) { return std::string_view(suffix) == "-shm"; };
    auto taken = [&] {
        const fs::path aside = named(asideName, r.tag);
        return std::any_of(std::begin(suffixes), std::end(suffixes), [&](const char* suffix) {
            const fs::path live = file_.string() + suffix, name = aside.string() + suffix;
            return !isIndex(suffix) && present(live) && present(name) && !sameContent(live, name);
        });
    };
    if (!r.refill && taken() && !retag(r)) {
        r.out.cause = kindOfErrno();
        report("cannot give the replacement of " + file_.string() + " a free tag: " + std::strerror(errno));
        return Edge::failed;
    }
    const fs::path aside = named(asideName, r.tag), through = named(buildingName, r.tag);
    for (const char* suffix : suffixes) {
        const fs::path live = file_.string() + suffix;
        if (r.refill || !present(live) || (isIndex(suffix) && present(aside.string() + suffix))) continue;
        const Kept kept = keep(live, aside.string() + suffix, through.string() + suffix);
        if (kept != Kept::kept) {
            r.out.cause = kept == Kept::taken ? StoreError::Kind::readOnly : kindOfErrno();
            report("cannot keep the damaged " + live.string() + ": " +
                   (kept == Kept::taken ? std::string("its set-aside name is taken") : std::strerror(errno)));
            return Edge::failed;
        }
    }
    if (!ops_.syncFolder(file_.parent_path())) {
        r.out.cause = kindOfErrno();
        return Edge::failed;
    }
    return Edge::done;
}

StoreFile::Edge StoreFile::moveIn(Run& r) {
    // The log must be gone, and durably so, before the new store comes in, or SQLite would read it as
    // the new store's.
    const fs::path folder = file_.parent_path(), aside = named(asideName, r.tag);
    const bool moved = ops_.remove(file_.string() + "-wal") && ops_.remove(file_.string() + "-shm") && ops_.syncFolder(folder) &&
                       ops_.rename(named(r.refill ? refilledName : readyName, r.tag), file_) && ops_.syncFolder(folder);
    if (!moved) {
        r.out.cause = kindOfErrno();
        report("the new store could not be moved in: " + std::string(std::strerror(errno)));
        return Edge::failed;
    }
    r.out.setAside = aside;
    r.out.finishedAtStart = r.fromStart;
    unfinished_.reset();
    Console::log("Settings store error: " + (r.refill ? "what " + aside.string() + " still gave is in a new store"
                                                      : "the damaged store was kept as " + aside.string() + "; a new one is made"));
    return Edge::done;
}

StoreFile::Edge StoreFile::readReady(Run& r) {
    // Until it can be moved in, the replacement is what the store holds: it is read as it stands (it
    // was made with no log beside it), and the damaged live file is left alone.
    unfinished_.emplace(r.tag, r.refill);
    const fs::path ready = named(r.refill ? refilledName : readyName, r.tag);
    sqlite3* db = connect("file:" + uriPath(ready) + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (!db) return Edge::failed;
    keepFromCheckpoint(db);
    if (check(db) == Check::whole && sqlite3_exec(db, bothTables, nullptr, nullptr, nullptr) == SQLITE_OK) {
        report(ready.string() + " is read as it stands until it can take the place of " + file_.string());
        sqlite3_busy_timeout(db, storeBusyTimeoutMs);
        r.db = db;
        return Edge::done;
    }
    release(db);
    return stopped() ? Edge::stopped : Edge::failed;
}

StoreFile::Edge StoreFile::checkLive(Run& r) {
    const fs::path folder = file_.parent_path();
    std::error_code ec;
    // A folder the app makes is private; one that exists keeps the mode its owner gave it.
    if (!folder.empty() && !fs::exists(folder, ec) && fs::create_directories(folder, ec))
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    const bool existed = present(file_);
    r.indexBefore = present(file_.string() + "-shm");
    // A store in a folder its owner closed to writing is only read, even where its files could be written.
    if (existed && (!writable(file_) || !takesFiles(folder))) {
        r.out.cause = StoreError::Kind::readOnly;
        return Edge::unwritable;
    }
    // A new file the full disk keeps from being made: an empty store is read until there is room.
    auto unmade = [&](StoreError::Kind kind) {
        if (existed || kind != StoreError::Kind::diskFull || !(r.db = emptyInMemory())) return Edge::failed;
        report(file_.string() + " cannot be made (the disk is full); an empty store is read until it can be");
        r.out.cause = kind;
        r.liveEnd = State::readOnly;
        return Edge::done;
    };
    if (!existed && !ops_.create(file_)) {
        report("cannot create " + file_.string() + ": " + std::strerror(errno));
        return unmade(kindOfErrno());
    }
    sqlite3* db = connect(file_.string(), SQLITE_OPEN_READWRITE);
    if (!db) return Edge::failed;
    // Nothing is written before SQLite has read the file whole (its log replayed) and checked it.
    const Check checked = check(db);
    if (checked == Check::whole && prepareForWriting(db)) {
        r.db = db;
        r.liveEnd = State::open;
        return emptyBesideAside(db) ? Edge::empty : Edge::done;
    }
    if (checked == Check::damaged) {
        r.db = db;
        return Edge::damaged;
    }
    const auto kind = causeOf(db);
    // A file another connection holds is not one this app can read some other way.
    const bool held = (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY;
    report(sqlite3_errmsg(db));
    release(db);
    removeMadeIndex(r);
    if (checked == Check::stopped || stopped()) return Edge::stopped;
    if (!existed && !held) return unmade(kind);
    if (held) return Edge::failed;
    // A file that cannot be written where it is (a folder that takes no new file, a disk full before
    // the start) can still be read.
    r.out.cause = kind;
    return Edge::unwritable;
}

StoreFile::Edge StoreFile::readAsItStands(Run& r) {
    // Each way tried quietly. A reader shares the log's index in the -shm file beside it. Where that
    // cannot be made (a folder that cannot be written, a full disk), a connection that holds the file
    // alone keeps the index in its own memory, the log read all the same; it needs the file opened for
    // writing, and is kept from writing anything. A file that cannot be written at all is read as it
    // stands, which leaves out what a log holds: only when the log holds nothing. Where the log holds
    // commits, a private copy of the file and its log is read instead (in the runtime folder, else the
    // cache folder), or, where neither takes it, what SQLite reads of both copied into memory.
    std::error_code ec;
    const bool logged = fs::file_size(file_.string() + "-wal", ec) > 0 && !ec;
    const std::string uri = "file:" + uriPath(file_);
    struct Way {
        enum From { inPlace, copy, memory };
        std::string name;
        int flags;
        bool alone;
        From from = inPlace;
    };
    std::vector<Way> ways = {{uri + "?mode=ro", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, false}};
    if (writable(file_)) ways.push_back({file_.string(), SQLITE_OPEN_READWRITE, true});
    if (!logged) ways.push_back({uri + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, false});
    if (logged) {
        ways.push_back({{}, SQLITE_OPEN_READWRITE, true, Way::copy});
        ways.push_back({uri, 0, false, Way::memory});
    }
    std::string why;
    for (Way way : ways) {
        if (way.from == Way::copy) {
            way.name = privateCopy(file_).string();
            if (way.name.empty()) continue;
        }
        sqlite3* db = way.from == Way::memory ? readIntoMemory(way.name) : connect(way.name, way.flags);
        if (!db) continue;
        keepFromCheckpoint(db);
        const Check checked = !way.alone || readAlone(db) ? check(db) : Check::unreadable;
        if (checked == Check::whole && sqlite3_exec(db, bothTables, nullptr, nullptr, nullptr) == SQLITE_OK) {
            report(file_.string() + (r.out.cause == StoreError::Kind::diskFull ? " cannot be written (the disk is full)" : " cannot be written") +
                   "; it is opened read-only" + (way.from == Way::copy     ? " from a private copy in " + copyFolder_.parent_path().string()
                                                 : way.from == Way::memory ? " from a copy in memory"
                                                                           : ""));
            r.db = db;
            r.liveEnd = State::readOnly;
            return emptyBesideAside(db) ? Edge::empty : Edge::done;
        }
        if (checked == Check::damaged) {
            r.db = db;
            return Edge::damaged;
        }
        why = sqlite3_errmsg(db);
        const bool held = (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY;
        release(db);
        removeMadeIndex(r);
        if (way.from == Way::copy) dropPrivateCopy();
        if (checked == Check::stopped || held) break;
    }
    stop_->watch(nullptr);
    report(why.empty() ? "cannot read " + file_.string() : why);
    return stopped() ? Edge::stopped : Edge::failed;
}

fs::path StoreFile::privateCopy(const fs::path& file) {
    // Made afresh in a folder only the person may enter, named after this process and locked by it while
    // it runs (a later start removes it once neither holds), and removed with this. A folder without room
    // for it passes to the next, what did not fit removed.
    dropPrivateCopy();
    const std::string name = copyFolderName();
    for (const auto& folder : privateFolders()) {
        std::error_code ec;
        const fs::path copyFolder = folder / name;
        fs::remove_all(copyFolder, ec);
        if (!fs::create_directories(copyFolder, ec)) continue;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
        fs::permissions(copyFolder, fs::perms::owner_all, fs::perm_options::replace, ec);
        copyFolder_ = copyFolder;
        copyLock_ = ::open(copyFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (copyLock_ >= 0) ::flock(copyLock_, LOCK_EX | LOCK_NB);
        const fs::path copy = copyFolder / file.filename();
        bool copied = true;
        for (const char* suffix : {"", "-wal"}) copied = copied && ops_.copy(file.string() + suffix, copy.string() + suffix);
        if (copied) return copy;
        report("no private copy of " + file.string() + " in " + folder.string() + ": " + std::strerror(errno));
        dropPrivateCopy();
    }
    return {};
}

void StoreFile::dropPrivateCopy() {
    std::error_code ec;
    if (!copyFolder_.empty()) fs::remove_all(copyFolder_, ec);
    copyFolder_.clear();
    if (copyLock_ >= 0) ::close(copyLock_);
    copyLock_ = -1;
}

sqlite3* StoreFile::readIntoMemory(const std::string& uri) {
    // A connection without file locks (they need the file open for writing) reads alone, the log's index
    // in its own memory; SQLite's backup copies what it reads, the log's commits included, into a store
    // in memory, which only reads.
    sqlite3* from = connect(uri + "?mode=ro&vfs=unix-none", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (!from) return nullptr;
    sqlite3* db = readAlone(from) ? connect(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) : nullptr;
    sqlite3_backup* backup = db ? sqlite3_backup_init(db, "main", from, "main") : nullptr;
    const int code = backup ? sqlite3_backup_step(backup, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(backup);
    if (code != SQLITE_DONE || sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        report("cannot read " + file_.string() + " into memory: " + sqlite3_errmsg(from));
        sqlite3_close_v2(db);
        db = nullptr;
    }
    release(from);
    if (db) stop_->watch(db);
    return db;
}

bool StoreFile::emptyBesideAside(sqlite3* db) const {
    // Only the two tables, both without a row: a store nobody has written to yet.
    Statement rows(db, "SELECT (SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name NOT IN ('settings_values', 'books'))"
                       " + EXISTS (SELECT 1 FROM settings_values) + EXISTS (SELECT 1 FROM books)");
    return rows && sqlite3_step(rows.get()) == SQLITE_ROW && sqlite3_column_int64(rows.get(), 0) == 0 && newestAside();
}

std::optional<std::string> StoreFile::newestAside() const {
    const fs::path folder = file_.parent_path().empty() ? fs::path(".") : file_.parent_path();
    std::optional<Leftover> newest;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto found = leftover(it->path().filename().string());
        if (found && found->kind == Leftover::Kind::aside && found->companion.empty() && (!newest || found->order > newest->order))
            newest = found;
    }
    if (!newest) return std::nullopt;
    return newest->tag;
}

StoreFile::Edge StoreFile::readAside(Run& r) {
    const auto tag = newestAside();
    if (!tag) return Edge::empty;
    const fs::path aside = named(asideName, *tag);
    // Read without a change to it or beside it. With commits in its log, by a connection that holds the
    // file alone. Without, as a file that does not change (SQLite would otherwise make an empty log
    // beside it).
    std::error_code ec;
    const bool logged = fs::file_size(aside.string() + "-wal", ec) > 0 && !ec;
    const std::string name = logged ? aside.string() : "file:" + uriPath(aside) + "?mode=ro&immutable=1";
    const int flags = logged ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    sqlite3* old = connect(name, flags);
    if (old && (!readAlone(old) || !givesRows(old))) release(std::exchange(old, nullptr));
    if (stopped()) {
        if (old) release(old);
        return Edge::stopped;
    }
    if (!old) return Edge::empty;
    report(file_.string() + " is empty and " + aside.string() + " holds a library; it is carried into a new store");
    release(std::exchange(r.db, nullptr));
    r.tag = *tag;
    r.refill = true;
    r.source = old;
    r.out.carried = true;
    r.out.setAside = aside;
    return Edge::done;
}

StoreFile::Edge StoreFile::settle(Run& r) {
    sqlite3_busy_timeout(r.db, storeBusyTimeoutMs);
    stop_->watch(nullptr);
    if (r.liveEnd == State::open) r.out.untold = readUntold(r.db);
    if (r.out.untold && !r.out.setAside.empty() && r.out.untold->setAside != r.out.setAside) {
        // Set aside under a fresh tag (its first names were taken): the notice names where it went.
        char* update = sqlite3_mprintf("UPDATE %s SET set_aside = %Q", untoldTable, r.out.setAside.c_str());
        if (update && ops_.commit(r.db, update)) r.out.untold->setAside = r.out.setAside;
        sqlite3_free(update);
    }
    return r.liveEnd == State::open ? Edge::done : Edge::unwritable;
}

StoreFile::Edge StoreFile::salvageKept(Run& r) {
    // Only where no new store could be made: what the damaged file gives is then held for the session.
    r.out.read = {};
    if (!r.source) return Edge::done;
    auto& rows = r.out.rows;
    const bool read = salvage(
        r.source, *r.changes,
        [&](std::string_view key, std::string_view value) {
            rows.entries.emplace_back(key, value);
            return true;
        },
        [&](long long row, std::string_view id, std::string_view text) {
            rows.records.push_back({row, std::string(id), std::string(text)});
            return true;
        },
        r.out.read);
    release(std::exchange(r.source, nullptr));
    return read ? Edge::done : Edge::stopped;
}

StoreFile::Edge StoreFile::buildReady(Run& r) {
    // Refilling an empty store works under the tag of the file its rows came from, so that a start
    // that finds it ready knows that file.
    if (r.tag.empty()) r.tag = freeTag();
    const fs::path building = named(buildingName, r.tag), ready = named(r.refill ? refilledName : readyName, r.tag);
    if (stopped() || !build(building, r)) {
        abandon(building);
        return stopped() ? Edge::stopped : Edge::failed;
    }
    // Whole and durable under its own name: from here on a start finishes the replacement.
    if (!ops_.syncFile(building) || !ops_.rename(building, ready) || !ops_.syncFolder(file_.parent_path())) {
        r.out.cause = kindOfErrno();
        abandon(building);
        ops_.remove(ready);
        return Edge::failed;
    }
    // All it gave is in the new store: the damaged file is read no more.
    release(std::exchange(r.source, nullptr));
    return Edge::done;
}

sqlite3* StoreFile::openForWriting(fs::path* setAside, bool pastStop) {
    if (unfinished_) {
        // The replacement the start could not move in goes first, under a stop of its own when it is
        // to go past one that came.
        // (kept as long as the file: the connection made under it keeps its busy handler).
        if (pastStop && stopped() && !lastTry_) lastTry_ = std::make_shared<OpeningStop>();
        auto stop = pastStop && stopped() ? lastTry_ : stop_;
        std::swap(stop_, stop);
        Run r;
        std::tie(r.tag, r.refill) = *unfinished_;
        auto out = run(State::settingAside, r);
        std::swap(stop_, stop);
        if (out.state == State::open) {
            if (setAside) *setAside = out.setAside;
            return out.db;
        }
        if (out.db) sqlite3_close_v2(out.db);
        return nullptr;
    }
    // The file passed its check when it was opened and nothing else writes it: a connection for writing
    // needs no second check. One the full disk kept from being made is made now (what was made of it is
    // an empty store, or rolled back from its journal).
    if (unmade_ && !present(file_) && !ops_.create(file_)) return nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, storeBusyTimeoutMs);
        if (prepareForWriting(db)) {
            state_ = State::open;
            unmade_ = false;
            dropPrivateCopy();
            return db;
        }
    }
    sqlite3_close_v2(db);
    return nullptr;
}

sqlite3* StoreFile::openReadOnly() {
    // The file read again after a try at writing it, which a stop that came meanwhile does not end:
    // the store keeps what it read, and says why.
    if (unmade_) return emptyInMemory();
    if (stopped() && !lastTry_) lastTry_ = std::make_shared<OpeningStop>();
    auto stop = stopped() ? lastTry_ : stop_;
    std::swap(stop_, stop);
    Run r;
    r.indexBefore = present(file_.string() + "-shm");
    r.out.cause = StoreError::Kind::diskFull;
    if (unfinished_) std::tie(r.tag, r.refill) = *unfinished_;
    auto out = run(unfinished_ ? State::readingReady : State::readingOnly, r);
    std::swap(stop_, stop);
    if (out.state == State::readOnly) return out.db;
    if (out.db) sqlite3_close_v2(out.db);
    return nullptr;
}

bool StoreFile::salvage(sqlite3* db, const Changes& changes, const TakeEntry& entry, const TakeRecord& record, Tally& tally) {
    // Each row on its own, so that one damaged page costs only the rows on it. Records are listed both
    // from the table and from its id index, which lives in other pages, and read one by one. A stop
    // interrupts the statement under way, and each row asks for it.
    stop_->watch(db);
    bool taken = true;
    {
        Statement settings(db, "SELECT key, value FROM settings_values");
        int code = settings ? sqlite3_step(settings.get()) : SQLITE_ERROR;
        for (; code == SQLITE_ROW && taken && !stopped(); code = sqlite3_step(settings.get())) {
            // A setting changed since goes in as changed, below.
            if (changes.entries.contains(std::string(columnView(settings.get(), 0)))) continue;
            ++tally.entries;
            taken = entry(columnView(settings.get(), 0), columnView(settings.get(), 1));
        }
        tally.partly = code != SQLITE_DONE;
    }
    for (const auto& [key, value] : changes.entries) {
        if (!taken || stopped()) break;
        ++tally.entries;
        taken = entry(key, value);
    }
    std::map<sqlite3_int64, std::string> listed;  // rowid -> id, in stored order
    bool listedWhole = false;
    for (const char* sql : {"SELECT rowid, id FROM books NOT INDEXED", "SELECT rowid, id FROM books INDEXED BY sqlite_autoindex_books_1"}) {
        Statement list(db, sql);
        int code = list && taken && !stopped() ? sqlite3_step(list.get()) : SQLITE_ERROR;
        for (; code == SQLITE_ROW && !stopped(); code = sqlite3_step(list.get()))
            listed.emplace(sqlite3_column_int64(list.get(), 0), columnView(list.get(), 1));
        listedWhole = listedWhole || code == SQLITE_DONE;
    }
    tally.partly = tally.partly || !listedWhole;
    // A record changed since goes in as changed, at its place; one removed, not at all; one added, after
    // the others.
    std::set<std::string> met;
    // The books listed that a row did not give, and those rows: a book is lost only when no row gives
    // its text (an entry of the id index may lead to no row, or to another one, while the book's own
    // row is read).
    std::set<std::string> unread;
    std::set<sqlite3_int64> unreadRows;
    Statement read(db, "SELECT id, json FROM books WHERE rowid = ?1");
    for (const auto& [rowid, id] : listed) {
        if (!taken || stopped()) break;
        if (read) sqlite3_bind_int64(read.get(), 1, rowid);
        if (read && sqlite3_step(read.get()) == SQLITE_ROW && columnView(read.get(), 0) == id) {
            ++tally.records;
            // Every record read was removed since (those held come after), or this one was changed.
            const auto changed = changes.replaceAll ? changes.records.end() : changes.records.find(id);
            const bool isChanged = changed != changes.records.end();
            if (isChanged) met.insert(id);
            if (!changes.replaceAll && (!isChanged || changed->second))
                taken = record(rowid, id, isChanged ? std::string_view(*changed->second) : columnView(read.get(), 1));
        } else {
            unread.insert(id);
            unreadRows.insert(rowid);
        }
        sqlite3_reset(read.get());
    }
    for (const auto& [rowid, id] : listed)
        if (!unread.empty() && !unreadRows.contains(rowid)) unread.erase(id);
    tally.recordsLost += unread.size();
    for (const auto& id : changes.order) {
        if (!taken || stopped()) break;
        if (const auto& text = changes.records.at(id); text && !met.contains(id)) taken = record(0, id, *text);
    }
    const bool whole = taken && !stopped();
    stop_->watch(nullptr);
    // The damaged file is kept as it is: closing this connection must not copy its log into it.
    keepFromCheckpoint(db);
    return whole;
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

std::optional<StoreFile::Untold> StoreFile::readUntold(sqlite3* db) {
    // Quietly: a store without the record has a missing table.
    sqlite3_stmt* raw = nullptr;
    const std::string sql = std::string("SELECT set_aside, records, entries, lost, partly FROM ") + untoldTable;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return std::nullopt;
    }
    std::optional<Untold> told;
    if (sqlite3_step(raw) == SQLITE_ROW)
        told = Untold{std::string(columnView(raw, 0)), static_cast<std::size_t>(sqlite3_column_int64(raw, 1)),
                      static_cast<std::size_t>(sqlite3_column_int64(raw, 2)), static_cast<std::size_t>(sqlite3_column_int64(raw, 3)),
                      sqlite3_column_int64(raw, 4) != 0};
    sqlite3_finalize(raw);
    return told;
}

bool StoreFile::clearUntold(sqlite3* db) {
    const std::string sql = std::string("DROP TABLE IF EXISTS ") + untoldTable;
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool StoreFile::build(const fs::path& building, Run& r) {
    if (!ops_.create(building)) {
        r.out.cause = kindOfErrno();
        report("cannot make a new store beside " + file_.string() + ": " + std::strerror(errno));
        return false;
    }
    sqlite3* db = connect(building.string(), SQLITE_OPEN_READWRITE);
    if (!db) return false;
    // The first failure tells why (a full disk, mostly); what fails after it only follows from it.
    std::optional<std::pair<StoreError::Kind, std::string>> failure;
    auto noted = [&](bool done) {
        if (done || failure) return done;
        // SQLite keeps no errno for a write it could not finish (a file that may not grow further):
        // the call's own errno tells a full disk then.
        const int error = errno;
        const bool full = (sqlite3_extended_errcode(db) == SQLITE_IOERR_WRITE || sqlite3_extended_errcode(db) == SQLITE_IOERR_TRUNCATE) &&
                          AppError::isDiskFullErrno(error);
        failure.emplace(full ? StoreError::Kind::diskFull : causeOf(db), sqlite3_errmsg(db));
        return done;
    };
    // A rollback journal while it is built: the finished file stands alone, with no log beside it.
    bool built = noted(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE", nullptr,
                                    nullptr, nullptr) == SQLITE_OK) &&
                 noted(sqlite3_exec(db, schema, nullptr, nullptr, nullptr) == SQLITE_OK);
    {
        // Rows keep their numbers, so a reading in batches goes on where it was; rows added meanwhile follow.
        Statement put(db, "INSERT INTO books (rowid, id, json) VALUES (?1, ?2, ?3)");
        Statement entry(db, "INSERT INTO settings_values (key, value) VALUES (?1, ?2)");
        built = built && noted(put && entry);
        // What the damaged file gives goes in as it is read, with the changes laid over it.
        auto step = [&](sqlite3_stmt* stmt) {
            built = noted(sqlite3_step(stmt) == SQLITE_DONE) && !stopped();
            sqlite3_reset(stmt);
            return built;
        };
        const bool read = built && r.source &&
                          salvage(
                              r.source, *r.changes,
                              [&](std::string_view key, std::string_view value) {
                                  bindView(entry.get(), 1, key);
                                  bindView(entry.get(), 2, value);
                                  return step(entry.get());
                              },
                              [&](long long row, std::string_view id, std::string_view text) {
                                  if (row != 0) sqlite3_bind_int64(put.get(), 1, row);
                                  else sqlite3_bind_null(put.get(), 1);
                                  bindView(put.get(), 2, id);
                                  bindView(put.get(), 3, text);
                                  return step(put.get());
                              },
                              r.out.read);
        built = built && read;
    }
    if (built) {
        // What the person is to be told goes in with the rows: a kill after the move-in does not lose it.
        const std::string create = std::string("CREATE TABLE ") + untoldTable +
                                   " (set_aside TEXT NOT NULL, records INTEGER NOT NULL, entries INTEGER NOT NULL, "
                                   "lost INTEGER NOT NULL, partly INTEGER NOT NULL)";
        built = noted(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK);
        const std::string insert = std::string("INSERT INTO ") + untoldTable + " VALUES (?1, ?2, ?3, ?4, ?5)";
        Statement told(db, insert.c_str());
        built = built && noted(static_cast<bool>(told));
        if (built) {
            told.bind(1, named(asideName, r.tag).string());
            const Tally& read = r.out.read;
            sqlite3_bind_int64(told.get(), 2, static_cast<sqlite3_int64>(read.records));
            sqlite3_bind_int64(told.get(), 3, static_cast<sqlite3_int64>(read.entries));
            sqlite3_bind_int64(told.get(), 4, static_cast<sqlite3_int64>(read.recordsLost));
            sqlite3_bind_int(told.get(), 5, read.partly ? 1 : 0);
            built = noted(sqlite3_step(told.get()) == SQLITE_DONE);
        }
    }
    built = built && noted(ops_.commit(db, "COMMIT"));
    // Written in the file's header: the store opens with its log from the start.
    built = built && noted(ops_.commit(db, "PRAGMA journal_mode=WAL"));
    if (!built && failure) {
        r.out.cause = failure->first;
        report("the new store could not be filled: " + failure->second);
    }
    // Closed as usual: a log its switch to WAL made goes with it.
    stop_->watch(nullptr);
    sqlite3_close_v2(db);
    return built;
}

void StoreFile::abandon(const fs::path& building) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ops_.remove(building.string() + suffix);
}

}  // namespace vireloom
