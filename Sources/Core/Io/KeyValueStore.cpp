#include "KeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "NewestAtFirst.h"
#include "OpeningStop.h"
#include "Platform/Console.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"
#include "Sqlite.h"
#include "StoreFileOps.h"

namespace vireloom {

namespace fs = std::filesystem;

namespace {
// How often, at most, a store read-only on a full disk tries to open for writing again.
constexpr double writeRetrySeconds = 3;

// Binds without a copy: the pair outlives the step.
void bindPair(sqlite3_stmt* stmt, const std::string& first, const std::string& second) {
    sqlite3_bind_text(stmt, 1, first.data(), static_cast<int>(first.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, second.data(), static_cast<int>(second.size()), SQLITE_STATIC);
}

// Runs the two-parameter statement once per pair; false at the first failure. The statement is left
// reset with no text bound.
bool stepEach(sqlite3_stmt* stmt, const KeyValueStore::Entries& pairs, const std::function<void()>& onError) {
    bool stepped = true;
    for (const auto& [first, second] : pairs) {
        bindPair(stmt, first, second);
        stepped = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
        if (!stepped) break;
    }
    sqlite3_clear_bindings(stmt);
    if (!stepped) onError();
    return stepped;
}

StoreError::Kind kindOf(sqlite3* db) { return StoreFile::kindOf(db); }

std::vector<std::string_view> keysOf(const KeyValueStore::Entries& pairs) {
    std::vector<std::string_view> keys;
    keys.reserve(pairs.size());
    for (const auto& [key, text] : pairs) keys.push_back(key);
    return keys;
}

// Where every setting lived, the whole library included, before books had rows of their own.
constexpr const char* legacyTable = "settings";

// Reads `columns` of every row of `table` in stored order, past its indexes (which may be what is wrong),
// handing each row to `row`. False when the reading fails; the error stays on the connection.
bool scanPastIndexes(sqlite3* db, const std::string& table, const std::string& columns,
                     const std::function<void(sqlite3_stmt*)>& row) {
    Statement scan(db, ("SELECT " + columns + " FROM " + table + " NOT INDEXED ORDER BY rowid").c_str());
    int code = scan ? sqlite3_step(scan.get()) : SQLITE_ERROR;
    for (; code == SQLITE_ROW; code = sqlite3_step(scan.get())) row(scan.get());
    return code == SQLITE_DONE;
}

// Enough free space on the store's disk for `bytes` more, and free inodes for its log and index. Asked of the file system, without reading
// the store: a store waiting for room opens the file again only once there is some.
bool diskHasRoom(const fs::path& file, std::size_t bytes) {
    struct statvfs disk {};
    if (::statvfs(file.parent_path().c_str(), &disk) != 0) return true;  // unknown: the write will tell
    // The blocks kept for the superuser are the superuser's to write.
    const auto blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    // Room for the store's log and its index too, which a disk with no free inode cannot make.
    const auto files = ::geteuid() == 0 ? disk.f_ffree : disk.f_favail;
    if (disk.f_files > 0 && files < 2) return false;
    return static_cast<unsigned long long>(blocks) * disk.f_frsize >= bytes;
}
}  // namespace

// The session's table: for each phase and event, the next phase and its one action. An event that has
// no row for the phase changes nothing (damage met while mending is the mend's own, for one).
// clang-format off
constexpr KeyValueStore::Row KeyValueStore::table[] = {
    {Phase::opening,        Event::opened,              Phase::writable,       Action::none},
    {Phase::opening,        Event::openedReadOnly,      Phase::readOnly,       Action::none},
    {Phase::opening,        Event::openedOnFullDisk,    Phase::waitingForRoom, Action::waitForRoom},
    {Phase::opening,        Event::openedKept,          Phase::kept,           Action::keep},
    {Phase::opening,        Event::lost,                Phase::closed,         Action::none},
    {Phase::opening,        Event::damage,              Phase::mending,        Action::mend},
    {Phase::mending,        Event::mended,              Phase::writable,       Action::mended},
    {Phase::mending,        Event::mendedOnFullDisk,    Phase::waitingForRoom, Action::mendedOnFullDisk},
    {Phase::mending,        Event::mendKept,            Phase::kept,           Action::keep},
    {Phase::mending,        Event::mendStopped,         Phase::closed,         Action::mendStopped},
    {Phase::writable,       Event::diskFull,            Phase::holding,        Action::tellHolding},
    {Phase::writable,       Event::damage,              Phase::mending,        Action::mendFoundLater},
    {Phase::writable,       Event::indexesChecked,      Phase::writable,       Action::trustIndexes},
    {Phase::writable,       Event::lost,                Phase::closed,         Action::close},
    {Phase::writable,       Event::ended,               Phase::closed,         Action::close},
    {Phase::probing,        Event::wrote,               Phase::writable,       Action::none},
    {Phase::probing,        Event::diskFull,            Phase::holding,        Action::waitForRoom},
    {Phase::probing,        Event::damage,              Phase::mending,        Action::mendFoundLater},
    {Phase::probing,        Event::indexesChecked,      Phase::probing,        Action::trustIndexes},
    {Phase::probing,        Event::ended,               Phase::closed,         Action::close},
    {Phase::holding,        Event::tried,               Phase::holding,        Action::noteTry},
    {Phase::holding,        Event::room,                Phase::writable,       Action::caughtUp},
    {Phase::holding,        Event::roomNothingHeld,     Phase::writable,       Action::caughtUp},
    {Phase::holding,        Event::retryQueued,         Phase::holding,        Action::queueRetry},
    {Phase::holding,        Event::damage,              Phase::mending,        Action::mendFoundLater},
    {Phase::holding,        Event::ended,               Phase::closed,         Action::close},
    {Phase::waitingForRoom, Event::tried,               Phase::waitingForRoom, Action::noteTry},
    {Phase::waitingForRoom, Event::roomOnDisk,          Phase::reopening,      Action::letGo},
    {Phase::waitingForRoom, Event::retryQueued,         Phase::waitingForRoom, Action::queueRetry},
    {Phase::waitingForRoom, Event::damage,              Phase::mending,        Action::mendFoundLater},
    {Phase::waitingForRoom, Event::ended,               Phase::closed,         Action::close},
    {Phase::reopening,      Event::reopened,            Phase::holding,        Action::none},
    {Phase::reopening,      Event::reopenedNothingHeld, Phase::probing,        Action::caughtUp},
    {Phase::reopening,      Event::reopenedReadOnly,    Phase::waitingForRoom, Action::none},
    {Phase::reopening,      Event::lost,                Phase::closed,         Action::none},
    {Phase::readOnly,       Event::damage,              Phase::mending,        Action::mendFoundLater},
    {Phase::readOnly,       Event::ended,               Phase::closed,         Action::close},
    {Phase::kept,           Event::ended,               Phase::closed,         Action::close},
    {Phase::closed,         Event::ended,               Phase::closed,         Action::close},
    {Phase::any,            Event::retried,             Phase::any,            Action::retried},
    {Phase::any,            Event::noticeShown,         Phase::any,            Action::noticeShown},
};
// clang-format on

constexpr KeyValueStore::Connection KeyValueStore::connectionIn(Phase phase) {
    switch (phase) {
    case Phase::writable:
    case Phase::probing:
    case Phase::holding:
        return Connection::writes;
    case Phase::waitingForRoom:
    case Phase::readOnly:
        return Connection::reads;
    case Phase::opening:
    case Phase::reopening:
    case Phase::mending:
    case Phase::kept:
    case Phase::closed:
    case Phase::any:
        break;
    }
    return Connection::none;
}

constexpr std::optional<KeyValueStore::Connection> KeyValueStore::brings(Event event) {
    switch (event) {
    case Event::opened:
    case Event::mended:
    case Event::reopened:
    case Event::reopenedNothingHeld:
        return Connection::writes;
    case Event::openedReadOnly:
    case Event::openedOnFullDisk:
    case Event::mendedOnFullDisk:
    case Event::reopenedReadOnly:
        return Connection::reads;
    default:
        return std::nullopt;
    }
}

constexpr bool KeyValueStore::letsConnectionGo(Action action) {
    return action == Action::mend || action == Action::mendFoundLater || action == Action::letGo || action == Action::close;
}

constexpr bool KeyValueStore::tableKeepsConnections() {
    for (const Row& row : table) {
        if (row.from == Phase::any || row.to == Phase::any) {
            if (row.from != row.to || brings(row.event) || letsConnectionGo(row.action)) return false;
            continue;
        }
        const Connection after = brings(row.event)          ? *brings(row.event)
                                 : letsConnectionGo(row.action) ? Connection::none
                                                                : connectionIn(row.from);
        if (connectionIn(row.to) != after) return false;
        // A connection is brought only where there was none.
        if (brings(row.event) && connectionIn(row.from) != Connection::none) return false;
    }
    return true;
}

KeyValueStore::KeyValueStore(fs::path file, LegacyList legacy)
    : KeyValueStore(std::move(file), std::move(legacy), StoreFileOps::standard(), nullptr) {}

KeyValueStore::KeyValueStore(fs::path file, LegacyList legacy, StoreFileOps& ops, std::shared_ptr<OpeningStop> stop)
    : file_(std::move(file)),
      legacy_(std::move(legacy)),
      stop_(stop ? std::move(stop) : std::make_shared<OpeningStop>()),
      life_(file_, ops, stop_) {
    std::lock_guard lock(mutex_);
    open();
    loadValues();
    keepReport();
}

void KeyValueStore::on(Event event, Found found) {
    static_assert(tableKeepsConnections(), "a row leads where the phase's connection is not the one there is");
    const auto row = std::find_if(std::begin(table), std::end(table), [&](const Row& r) {
        return (r.from == session_.phase || r.from == Phase::any) && r.event == event;
    });
    if (row == std::end(table)) {
        if (found.db) sqlite3_close_v2(found.db);
        return;
    }
    auto& s = session_;
    const Phase from = s.phase;
    if (row->to != Phase::any) s.phase = row->to;
    // What the event brings is the session's from now on.
    if (found.db) db_ = found.db;
    if (found.last) s.last = std::move(*found.last);
    if (found.cause) s.cause = *found.cause;
    switch (row->action) {
    case Action::none:
        break;
    case Action::mendFoundLater:
        s.last.foundLater = true;
        [[fallthrough]];
    case Action::mend:
        // The connection reads what the file still gives into the new store (the statements kept on it go).
        ++s.mends;
        mending_ = std::exchange(db_, nullptr);
        close();
        break;
    case Action::mended:
        s.indexesChecked = true;
        s.last.told = s.last.foundLater;
        tellMend();
        break;
    case Action::mendedOnFullDisk:
        s.cause = StoreError::Kind::diskFull;
        s.lastTry = appClock().now();
        // Told now, and again once it has moved in (caughtUp).
        tellMend();
        break;
    case Action::keep:
        if (from == Phase::mending) tellMend();
        if (s.last.foundLater) s.last.told = true;
        break;
    case Action::mendStopped:
        s.mendStopped = true;
        break;
    case Action::tellHolding:
        s.cause = StoreError::Kind::diskFull;
        s.lastTry = appClock().now();
        keepReport();
        if (holdingHandler_) holdingHandler_(reportOfSession());
        break;
    case Action::waitForRoom:
        s.cause = StoreError::Kind::diskFull;
        s.lastTry = appClock().now();
        break;
    case Action::noteTry:
        s.lastTry = appClock().now();
        break;
    case Action::letGo:
        close();
        break;
    case Action::trustIndexes:
        s.indexesChecked = true;
        break;
    case Action::caughtUp: {
        auto& last = s.last;
        if (last.happened && last.untold && !last.told) {
            // The disk filled before the notice could tell the replacement: it is told now, as the
            // opening notice would have.
            keepReport();
            if (damageHandler_) damageHandler_(reportOfSession());
            last.told = last.noticeShown = true;
        }
        // The notice was shown while the record could not be cleared.
        if (last.untold && last.noticeShown && StoreFile::clearUntold(db_)) last.untold = false;
        break;
    }
    case Action::queueRetry:
        s.retryQueued = true;
        break;
    case Action::retried:
        s.retryQueued = false;
        break;
    case Action::noticeShown:
        s.last.told = s.last.noticeShown = true;
        // Kept while the store cannot be written: cleared once it can.
        if (s.last.untold && writablePhase() && StoreFile::clearUntold(db_)) s.last.untold = false;
        break;
    case Action::close:
        close();
        life_.dropPrivateCopy();
        break;
    }
}

void KeyValueStore::on(Event event) { on(event, Found{}); }

void KeyValueStore::tellMend() {
    if (!session_.last.foundLater) return;
    keepReport();
    if (damageHandler_) damageHandler_(reportOfSession());
}

bool KeyValueStore::writablePhase() const {
    return session_.phase == Phase::writable || session_.phase == Phase::probing;
}

bool KeyValueStore::holdingForRoom() const {
    return session_.phase == Phase::holding || session_.phase == Phase::waitingForRoom;
}

KeyValueStore::OpeningReport KeyValueStore::reportOfSession() const {
    const auto& s = session_;
    OpeningReport report;
    report.readOnlyCause = s.cause;
    report.carried = s.last.carried;
    report.setAsideFile = s.last.setAside;
    report.damageFoundLater = s.last.foundLater;
    report.mendStopped = s.mendStopped;
    switch (s.phase) {
    case Phase::closed:
    case Phase::any:
        report.opening = Opening::failed;
        break;
    case Phase::holding:
    case Phase::waitingForRoom:
    case Phase::reopening:
    case Phase::readOnly:
        report.opening = Opening::readOnly;
        break;
    case Phase::kept:
        report.opening = Opening::readOnly;
        report.damagedKept = true;
        break;
    case Phase::opening:
    case Phase::mending:
    case Phase::writable:
    case Phase::probing:
        report.opening = s.last.happened ? Opening::setAside : Opening::opened;
        break;
    }
    return report;
}

void KeyValueStore::loadValues() {
    std::map<std::string, SharedText, std::less<>> values;
    for (int round = 0; round < 2 && db_; ++round) {
        // In the order written: of rows sharing a key (added through a wrong index), the newest wins.
        const bool read = scanPastIndexes(db_, "settings_values", "key, value", [&](sqlite3_stmt* row) {
            values.insert_or_assign(columnText(row, 0), std::make_shared<const std::string>(columnText(row, 1)));
        });
        if (read || round > 0 || !damagedNow()) break;
        const std::string damage = sqlite3_errmsg(db_);
        values.clear();
        damageFound(damage);
    }
    for (const auto& [key, text] : held_.entries) values.insert_or_assign(key, std::make_shared<const std::string>(text));
    std::lock_guard lock(valuesMutex_);
    values_ = std::move(values);
}

StoreFile::Changes KeyValueStore::heldOverValues() const {
    // What reads see, with the changes held on top: the new store starts where readers stood. The
    // changes stay held until it takes them.
    StoreFile::Changes changes{held_.records, held_.order, held_.replaceAll, {}};
    {
        std::lock_guard lock(valuesMutex_);
        for (const auto& [key, text] : values_) changes.entries.insert_or_assign(key, *text);
    }
    for (const auto& [key, text] : held_.entries) changes.entries.insert_or_assign(key, text);
    return changes;
}

void KeyValueStore::keepReport() {
    OpeningReport report = reportOfSession();
    std::lock_guard lock(valuesMutex_);
    report_ = std::move(report);
}

void KeyValueStore::open() {
    auto outcome = life_.open();
    Replacement last = session_.last;
    last.setAside = outcome.setAside;
    using State = StoreFile::State;
    if (outcome.state == State::damaged) {
        on(Event::damage, {outcome.db, last, {}});
        return mend();
    }
    if (outcome.state == State::kept) {
        // An empty store could not take in the library set aside earlier: that library is what shows.
        const auto& read = outcome.read;
        return holdKept(std::move(outcome), {read.records, read.entries, read.recordsLost, read.partly, false});
    }
    if (outcome.state != State::open && outcome.state != State::readOnly) return on(Event::lost);
    if (outcome.state == State::readOnly)
        return on(outcome.cause == StoreError::Kind::diskFull ? Event::openedOnFullDisk : Event::openedReadOnly,
                  {outcome.db, last, outcome.cause});
    if (outcome.carried) {
        // An empty store took in what a damaged file set aside earlier still gave.
        const auto& read = outcome.read;
        last = {true, last.setAside, {read.records, read.entries, read.recordsLost, read.partly, false}, false, true};
    } else if (const auto& told = outcome.untold) {
        // Replaced by an earlier process, or by an earlier start that was stopped before it could say
        // so: told now.
        last = {true, told->setAside, {told->records, told->entries, told->recordsLost, told->partly, false}, false, true};
    } else if (outcome.finishedAtStart) {
        // Replaced by an earlier version that recorded nothing to tell: told from what the store holds.
        auto count = [&](const char* sql) {
            Statement stmt(outcome.db, sql);
            return stmt && sqlite3_step(stmt.get()) == SQLITE_ROW ? static_cast<std::size_t>(sqlite3_column_int64(stmt.get(), 0)) : 0;
        };
        last.happened = true;
        last.carried.records = count("SELECT count(*) FROM books");
        last.carried.entries = count("SELECT count(*) FROM settings_values");
    }
    restrictFiles();
    filesRestricted_ = true;
    on(Event::opened, {outcome.db, last, {}});
    if (hasTable(legacyTable) && !migrate(legacy_) && session_.phase == Phase::writable) on(Event::lost);
}

void KeyValueStore::noticeShown() {
    std::lock_guard lock(mutex_);
    on(Event::noticeShown);
}

void KeyValueStore::mend() {
    if (session_.phase != Phase::mending || !mending_) return;
    replace(std::exchange(mending_, nullptr));
}

void KeyValueStore::replace(sqlite3* source) {
    // What the damaged file gives goes into the new store as it is read, the changes held on top of it.
    const StoreFile::Changes changes = heldOverValues();
    auto outcome = life_.replace(source, changes);
    const auto& read = outcome.read;
    const Carried carried{read.records, read.entries, read.recordsLost, read.partly, false};
    if (outcome.state == StoreFile::State::open || outcome.state == StoreFile::State::readOnly) {
        // Open, or made and waiting to be moved in (read as it stands until then): the changes are in it.
        held_ = {};
        Replacement last = session_.last;
        last.happened = true;
        last.carried = carried;
        last.untold = true;
        last.told = last.noticeShown = false;
        if (!outcome.setAside.empty()) last.setAside = outcome.setAside;
        if (outcome.state == StoreFile::State::readOnly) return on(Event::mendedOnFullDisk, {outcome.db, last, outcome.cause});
        report("carried " + std::to_string(carried.records) + " records and " + std::to_string(carried.entries) +
               " settings out of the damaged store; " + std::to_string(carried.recordsLost) + " records could not be read");
        restrictFiles();
        filesRestricted_ = true;
        // Its indexes were built with its rows.
        return on(Event::mended, {outcome.db, last, {}});
    }
    // Stopped: what was held before stays held, and nothing more.
    if (outcome.state != StoreFile::State::kept) return on(Event::mendStopped);
    holdKept(std::move(outcome), carried);
}

void KeyValueStore::holdKept(StoreFile::Outcome outcome, Carried carried) {
    // No new store could be made: the damaged file stays where it is, and what could be read of it
    // (the changes laid over it) holds for the session, with every change after it.
    auto& rows = outcome.rows;
    std::map<std::string, std::string> entries(rows.entries.begin(), rows.entries.end());
    Held held;
    held.replaceAll = true;
    for (auto& record : rows.records) {
        held.order.push_back(record.id);
        held.records.emplace(record.id, std::move(record.text));
    }
    held.entries = std::move(entries);
    held_ = std::move(held);
    Replacement last = session_.last;
    last.carried = carried;
    last.setAside = outcome.setAside;
    report(file_.string() + " is damaged and no new store could be made; what could be read of it is held for this session");
    on(session_.phase == Phase::opening ? Event::openedKept : Event::mendKept, {nullptr, last, outcome.cause});
}

void KeyValueStore::setDamageHandler(std::function<void(const OpeningReport&)> handler) {
    std::lock_guard lock(mutex_);
    damageHandler_ = std::move(handler);
}

void KeyValueStore::setHoldingHandler(std::function<void(const OpeningReport&)> handler) {
    std::lock_guard lock(mutex_);
    holdingHandler_ = std::move(handler);
}

KeyValueStore::OpeningReport KeyValueStore::openingReport() const {
    // Kept aside whole when it changes, so that asking never waits for the store nor sees half a change.
    std::lock_guard lock(valuesMutex_);
    return report_;
}

bool KeyValueStore::damagedNow() const { return db_ && unreadable(sqlite3_errcode(db_) & 0xff); }

void KeyValueStore::damageFound(const std::string& what) const {
    // The store's content stays what it was as far as readers can tell; only the file under it changes.
    auto& self = const_cast<KeyValueStore&>(*this);
    if (session_.phase == Phase::mending || !db_) return;
    report(file_.string() + " is damaged: " + what);
    self.on(Event::damage);
    self.mend();
    self.keepReport();
}

std::vector<std::string> KeyValueStore::integrityProblems(sqlite3* db, const OpeningStop* stop) {
    std::vector<std::string> problems;
    Statement stmt(db, "PRAGMA integrity_check");
    if (stop && stop->stopped()) return {"stopped"};
    int code = stmt ? sqlite3_step(stmt.get()) : SQLITE_ERROR;
    for (; code == SQLITE_ROW; code = sqlite3_step(stmt.get()))
        if (auto line = columnText(stmt.get(), 0); line != "ok") problems.push_back(std::move(line));
    // A check that cannot go through the file finds it damaged too.
    if (code != SQLITE_DONE) problems.emplace_back(sqlite3_errmsg(db));
    return problems;
}

std::optional<std::vector<std::string>> KeyValueStore::integrityProblemsAside() const {
    // Only reads: what the store's connection writes meanwhile goes to the log, and this one reads the
    // file as it stood when the check began.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        report("the full check could not open " + file_.string() + ": " + (db ? sqlite3_errmsg(db) : "no memory"));
        sqlite3_close_v2(db);
        return std::nullopt;
    }
    sqlite3_busy_handler(db, &OpeningStop::busy, stop_.get());
    // The connection is its own: a stop ends its statements from within, and nothing outside it ever
    // names it.
    OpeningStop::guard(db, stop_.get());
    auto problems = integrityProblems(db, stop_.get());
    const bool interrupted = (sqlite3_errcode(db) & 0xff) == SQLITE_INTERRUPT || stop_->stopped();
    sqlite3_close_v2(db);
    if (interrupted) return std::nullopt;
    return problems;
}

bool KeyValueStore::mergeRowsSharingAnId() {
    auto step = [this](sqlite3_stmt* stmt) {
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
        if (!done) fail(sqlite3_errmsg(db_));
        return done;
    };
    for (const auto& [table, id, text] : {std::tuple<std::string, std::string, std::string>{"books", "id", "json"},
                                          {"settings_values", "key", "value"}}) {
        // Each id's rows in stored order, read past the indexes, which may be what is wrong.
        std::vector<std::pair<std::string, std::vector<sqlite3_int64>>> rows;
        NewestAtFirst places;
        const bool read = scanPastIndexes(db_, table, "rowid, " + id, [&](sqlite3_stmt* row) {
            if (auto at = places.earlier(columnView(row, 1), rows.size()))
                rows[*at].second.push_back(sqlite3_column_int64(row, 0));
            else
                rows.push_back({columnText(row, 1), {sqlite3_column_int64(row, 0)}});
        });
        if (!read) {
            fail(sqlite3_errmsg(db_));
            return false;
        }
        // The text changes in place (no index holds it); the later rows go.
        Statement newest(db_, ("UPDATE " + table + " SET " + text + " = (SELECT " + text + " FROM " + table +
                               " WHERE rowid = ?2) WHERE rowid = ?1").c_str());
        Statement drop(db_, ("DELETE FROM " + table + " WHERE rowid = ?1").c_str());
        if (!newest || !drop) return false;
        for (const auto& [name, at] : rows) {
            if (at.size() < 2) continue;
            report(table + " held " + std::to_string(at.size()) + " rows for " + name + "; the newest is kept");
            sqlite3_bind_int64(newest.get(), 1, at.front());
            sqlite3_bind_int64(newest.get(), 2, at.back());
            if (!step(newest.get())) return false;
            for (std::size_t i = 1; i < at.size(); ++i) {
                sqlite3_bind_int64(drop.get(), 1, at[i]);
                if (!step(drop.get())) return false;
            }
            if (table == "books") mergedBooks_.push_back(name);
        }
    }
    return true;
}

KeyValueStore::Check KeyValueStore::checkWhole() {
    unsigned mends = 0;
    {
        std::lock_guard lock(mutex_);
        if (!writablePhase()) return Check::notChecked;
        mends = session_.mends;
    }
    // Read past the store's lock: reads and writes go on while the whole file is read.
    const auto problems = integrityProblemsAside();
    if (!problems) return Check::notChecked;
    std::lock_guard lock(mutex_);
    // Replaced meanwhile (damage a read or a write met): the new store was built whole.
    if (session_.mends != mends) return Check::replaced;
    if (!writablePhase()) return Check::notChecked;
    if (problems->empty()) {
        on(Event::indexesChecked);
        return Check::whole;
    }
    report(file_.string() + " fails the full check: " + problems->front());
    // Whether only indexes were wrong is SQLite's to say: each is rebuilt from its table (rows that share
    // an id would stop a unique one, so they become one first) and the file checked again, in one
    // transaction that is kept only when the check then passes. A stop ends it from within the
    // connection, and no stop is ever aimed at a connection from outside: damage met on the way closes it.
    sqlite3* rebuilding = db_;
    OpeningStop::guard(rebuilding, stop_.get());
    bool stillWrong = false;
    const bool mended = transaction([&] {
                            if (stop_->stopped() || !rebuildIndexes()) return false;
                            const auto left = integrityProblems(db_, stop_.get());
                            if (left.empty()) return true;
                            stillWrong = true;
                            fail("rebuilding its indexes did not mend it: " + left.front());
                            return false;
                        }).ok();
    if (db_ == rebuilding) OpeningStop::guard(rebuilding, nullptr);
    if (stop_->stopped()) return Check::notChecked;
    if (session_.mends != mends) return Check::replaced;  // the rebuild met damage, handled as such
    if (mended) {
        on(Event::indexesChecked);
        report(file_.string() + ": its indexes were rebuilt");
        return Check::reindexed;
    }
    // The rebuild could not be written (a full disk): the indexes stay untrusted, writes keep looking past them.
    if (!stillWrong) return Check::notChecked;
    damageFound(problems->front());
    return Check::replaced;
}

bool KeyValueStore::stopped() const { return stop_->stopped(); }

KeyValueStore::~KeyValueStore() {
    {
        // A retry running now ends first; one still waiting finds no store.
        std::lock_guard lock(retryGuard_->mutex);
        retryGuard_->store = nullptr;
    }
    std::lock_guard lock(mutex_);
    close();
}

void KeyValueStore::closeAtQuit() {
    std::lock_guard lock(mutex_);
    on(Event::ended);
}

KeyValueStore::HeldCount KeyValueStore::heldCount() const {
    std::lock_guard lock(mutex_);
    return {held_.records.size(), held_.entries.size()};
}

StoreResult KeyValueStore::writeHeldNow() {
    std::lock_guard lock(mutex_);
    if (!held_.empty()) retryWriting(true);
    keepReport();
    if (held_.empty()) return {};
    return heldError();
}

void KeyValueStore::close() {
    for (sqlite3_stmt** kept : {&putRecord_, &putEntry_}) {
        sqlite3_finalize(*kept);
        *kept = nullptr;
    }
    if (db_) {
        // A stop never reaches a connection that is gone.
        stop_->forget(db_);
        sqlite3_close_v2(db_);
    }
    db_ = nullptr;
    filesRestricted_ = false;
}

sqlite3_stmt* KeyValueStore::kept(sqlite3_stmt*& slot, const char* sql) {
    if (!slot && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &slot, nullptr) != SQLITE_OK) {
        report(sqlite3_errmsg(db_));
        sqlite3_finalize(slot);
        slot = nullptr;
    }
    return slot;
}

bool KeyValueStore::isOpen() const {
    std::lock_guard lock(mutex_);
    return db_ != nullptr;
}

bool KeyValueStore::hasTable(const char* name) const {
    Statement stmt(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!stmt) return false;
    stmt.bind(1, name);
    return sqlite3_step(stmt.get()) == SQLITE_ROW;
}

bool KeyValueStore::migrate(const LegacyList& legacy) {
    return transaction([&] {
        Statement copy(db_, "INSERT OR REPLACE INTO settings_values (key, value) "
                            "SELECT key, value FROM settings WHERE key <> ?1");
        if (!copy) return false;
        copy.bind(1, legacy.key);
        if (sqlite3_step(copy.get()) != SQLITE_DONE) return false;

        std::optional<std::string> text;
        {
            Statement read(db_, "SELECT value FROM settings WHERE key = ?1");
            if (!read) return false;
            read.bind(1, legacy.key);
            if (sqlite3_step(read.get()) == SQLITE_ROW) text = columnText(read.get(), 0);
        }
        if (text) {
            if (legacy.split) {
                auto [records, entries] = legacy.split(*text);
                if (!putRecordsLocked(records) || !writeLocked(entries)) return false;
            } else if (!writeLocked({{legacy.key, *text}})) {
                return false;
            }
        }
        sqlite3_reset(copy.get());
        return exec("DROP TABLE settings");
    }).ok();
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
    fail(error ? error : sqlite3_errmsg(db_));
    sqlite3_free(error);
    return false;
}

void KeyValueStore::fail(const std::string& what) const {
    if (!inTransaction_) return report(what);
    if (!failure_) {
        failure_ = StoreError{kindOf(db_), what};
        failureDamaged_ = damagedNow();
    }
}

void KeyValueStore::report(const std::string& what) const { Console::log("Settings store error: " + what); }

StoreError KeyValueStore::heldError() const {
    StoreError error = db_ || session_.phase == Phase::kept
                           ? StoreError{session_.cause, file_.string() + " is read-only"}
                           : StoreError{StoreError::Kind::noStore, "no store is open"};
    error.held = true;
    return error;
}

StoreResult KeyValueStore::transaction(const std::function<bool()>& body) {
    if (!db_) {
        StoreError error{StoreError::Kind::noStore, "no store is open"};
        report("a change was not saved: " + error.detail);
        return error;
    }
    inTransaction_ = true;
    failure_.reset();
    failureDamaged_ = false;
    bool done = exec("BEGIN IMMEDIATE");
    if (done && !body()) done = false;
    // A statement that could not be prepared leaves its error on the connection, not in failure_.
    if (!done && !failure_) {
        failure_ = StoreError{kindOf(db_), sqlite3_errmsg(db_)};
        failureDamaged_ = damagedNow();
    }
    if (done && !exec("COMMIT")) done = false;
    // SQLite may have rolled back already (a full disk does): a failing ROLLBACK is no news.
    if (!done) exec("ROLLBACK");
    inTransaction_ = false;
    if (!done && failureDamaged_ && session_.phase != Phase::mending) {
        // Damage the open check did not see: handled as at open, and the change made in the new store
        // (or held, when no new store could be made).
        const std::string what = failure_->detail;
        failure_.reset();
        damageFound(what);
        if (!writablePhase()) return heldError();
        return transaction(body);
    }
    if (!done) {
        StoreError error = *failure_;
        failure_.reset();
        report("a change was not saved: " + error.detail);
        return error;
    }
    // The files keep their mode once set; the write-ahead log exists from the first commit on.
    if (!filesRestricted_) restrictFiles();
    filesRestricted_ = true;
    return {};
}

std::optional<StoreError> KeyValueStore::holding() {
    retryWriting();
    keepReport();
    if (writablePhase()) return std::nullopt;
    auto error = heldError();
    report((holdingForRoom() ? "a change is held until there is room: " : "a change is held for this session only: ") +
           error.detail);
    return error;
}

void KeyValueStore::hold(const RecordChange& change) {
    if (change.replaceAll) {
        held_.records.clear();
        held_.order.clear();
        held_.replaceAll = true;
    }
    auto keep = [&](const std::string& id, std::optional<std::string> text) {
        auto [at, added] = held_.records.insert_or_assign(id, std::move(text));
        if (added) held_.order.push_back(id);
    };
    for (const auto& id : change.remove) keep(id, std::nullopt);
    for (const auto& [id, text] : change.put) keep(id, text);
    for (const auto& [key, text] : change.entries) held_.entries[key] = text;
}

void KeyValueStore::retryWriting(bool due) {
    if (!holdingForRoom()) return;
    if (!due && appClock().now() - session_.lastTry < writeRetrySeconds) return;
    on(Event::tried);
    if (session_.phase == Phase::waitingForRoom) {
        // Whether the disk has room again is the file system's to say: the file is opened again (which
        // a private copy read in its place would cost a copy) only once it has some.
        std::size_t bytes = 64 * 1024;
        for (const auto& [id, text] : held_.records) bytes += id.size() + (text ? text->size() : 0);
        for (const auto& [key, text] : held_.entries) bytes += key.size() + text.size();
        if (!diskHasRoom(file_, bytes)) return;
        // The read-only connection may hold the file alone: it goes first, and one that reads comes back
        // while a connection for writing cannot be made. The person's or the end's own try is not
        // ended by a stop of the long reads.
        on(Event::roomOnDisk);
        fs::path setAside;
        if (sqlite3* db = life_.openForWriting(&setAside, due)) {
            // A new store that waited for room has moved in: the damaged file was set aside as it did.
            std::optional<Replacement> last;
            if (!setAside.empty()) {
                last = session_.last;
                last->setAside = setAside;
            }
            on(held_.empty() ? Event::reopenedNothingHeld : Event::reopened, {db, last, {}});
        } else if (sqlite3* read = life_.openReadOnly()) {
            return on(Event::reopenedReadOnly, {read, {}, {}});
        } else {
            return on(Event::lost);
        }
        // Nothing held: the write asked for shows whether there is room.
        if (session_.phase != Phase::holding) return;
    }
    // The held changes go first. Still no room: they stay held. Damage met on the way was handled (the
    // store then says so).
    if (!writeHeld() || session_.phase != Phase::holding) return;
    const bool noneHeld = held_.empty();
    held_ = {};
    if (!noneHeld) report(file_.string() + " can be written again; the changes held were written");
    on(noneHeld ? Event::roomNothingHeld : Event::room);
}

void KeyValueStore::keepTrying() {
    if (session_.retryQueued || held_.empty() || !holdingForRoom()) return;
    on(Event::retryQueued);
    const double wait = std::max(0.0, session_.lastTry + writeRetrySeconds - appClock().now());
    sharedSchedulers().background->scheduleAfter(wait, [guard = std::weak_ptr(retryGuard_)] {
        auto held = guard.lock();
        if (!held) return;
        std::lock_guard lock(held->mutex);
        if (held->store) held->store->retryHeld();
    });
}

void KeyValueStore::retryHeld() {
    std::lock_guard lock(mutex_);
    on(Event::retried);
    retryWriting(true);
    keepReport();
    keepTrying();
}

StoreResult KeyValueStore::write(const std::function<bool()>& body, const std::function<StoreResult(const StoreError&)>& hold) {
    // Held changes are saved once there is room, even when no further write comes.
    auto held = [&](const StoreError& error) {
        auto result = hold(error);
        keepTrying();
        return result;
    };
    if (auto error = holding()) return held(*error);
    auto result = transaction(body);
    if (!result && result.error()->held) return held(*result.error());
    if (!result && result.error()->kind == StoreError::Kind::diskFull) {
        // No room: the change is held with the ones after it until there is room, told once as the
        // store starts holding (a probe found it holding already).
        StoreError error = *result.error();
        error.held = true;
        report("a change is held until there is room: " + error.detail);
        on(Event::diskFull);
        keepReport();
        return held(error);
    }
    if (result) {
        if (session_.phase == Phase::probing) report(file_.string() + " can be written again");
        on(Event::wrote);
    }
    return result;
}

bool KeyValueStore::writeHeld() {
    if (held_.empty()) return true;
    return transaction([&] {
        if (held_.replaceAll && !exec("DELETE FROM books")) return false;
        Entries put;
        std::vector<std::string> removed;
        for (const auto& id : held_.order) {
            const auto& text = held_.records.at(id);
            if (text) put.emplace_back(id, *text);
            else removed.push_back(id);
        }
        return removeRecordsLocked(removed) && putRecordsLocked(put) &&
               writeLocked(Entries(held_.entries.begin(), held_.entries.end()));
    }).ok();
}

bool KeyValueStore::indexAgrees(const char* table, const char* key, const char* text, const std::vector<std::string_view>& keys) {
    if (session_.indexesChecked || keys.empty()) return true;
    const std::string name = table;
    // Each key's rows past the index, in one reading of the table.
    std::map<std::string_view, std::vector<sqlite3_int64>> scanned;
    for (const auto& k : keys) scanned.try_emplace(k);
    const bool read = scanPastIndexes(db_, name, std::string("rowid, ") + key, [&](sqlite3_stmt* row) {
        if (auto found = scanned.find(columnView(row, 1)); found != scanned.end())
            found->second.push_back(sqlite3_column_int64(row, 0));
    });
    if (!read) {
        fail(sqlite3_errmsg(db_));
        return false;
    }
    // And through it, on to the row (the index alone would answer the rowid): damage the look-up meets is
    // damage met by this write.
    Statement look(db_, ("SELECT rowid, typeof(" + name + "." + text + ") FROM " + name + " WHERE " + key + " = ?1").c_str());
    if (!look) return false;
    for (const auto& [k, rows] : scanned) {
        sqlite3_bind_text(look.get(), 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
        std::vector<sqlite3_int64> indexed;
        int code = sqlite3_step(look.get());
        for (; code == SQLITE_ROW; code = sqlite3_step(look.get())) indexed.push_back(sqlite3_column_int64(look.get(), 0));
        sqlite3_reset(look.get());
        if (code != SQLITE_DONE) {
            fail(sqlite3_errmsg(db_));
            return false;
        }
        if (indexed == rows) continue;
        // The index names other rows for it (or the table holds it twice): rebuilt from the table, as
        // the whole check would, before the write goes through it.
        report(file_.string() + ": the " + name + " index does not lead to the rows of " + std::string(k) +
               "; its indexes were rebuilt");
        return rebuildIndexes();
    }
    return true;
}

bool KeyValueStore::rebuildIndexes() {
    // A unique index cannot be built over rows that share its key: they become one first.
    return mergeRowsSharingAnId() && exec("REINDEX");
}

bool KeyValueStore::writeLocked(const Entries& entries) {
    if (entries.empty()) return true;
    if (!indexAgrees("settings_values", "key", "value", keysOf(entries))) return false;
    auto stmt = kept(putEntry_, "INSERT INTO settings_values (key, value) VALUES (?1, ?2) "
                                "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    return stmt && stepEach(stmt, entries, [this] { fail(sqlite3_errmsg(db_)); });
}

bool KeyValueStore::removeRecordsLocked(const std::vector<std::string>& ids) {
    if (ids.empty()) return true;
    if (!indexAgrees("books", "id", "json", std::vector<std::string_view>(ids.begin(), ids.end()))) return false;
    Statement remove(db_, "DELETE FROM books WHERE id = ?1");
    if (!remove) return false;
    for (const auto& id : ids) {
        remove.bind(1, id);
        if (sqlite3_step(remove.get()) != SQLITE_DONE) {
            fail(sqlite3_errmsg(db_));
            return false;
        }
        sqlite3_reset(remove.get());
    }
    return true;
}

bool KeyValueStore::putRecordsLocked(const Entries& records) {
    if (records.empty()) return true;
    if (!indexAgrees("books", "id", "json", keysOf(records))) return false;
    auto stmt = kept(putRecord_, "INSERT INTO books (id, json) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET json = excluded.json");
    return stmt && stepEach(stmt, records, [this] { fail(sqlite3_errmsg(db_)); });
}

KeyValueStore::SharedText KeyValueStore::sharedText(const std::string& key) const {
    std::lock_guard lock(valuesMutex_);
    auto found = values_.find(key);
    return found == values_.end() ? nullptr : found->second;
}

std::optional<std::string> KeyValueStore::text(const std::string& key) const {
    // Copied outside the lock: a large text does not hold up other reads.
    auto shared = sharedText(key);
    if (!shared) return std::nullopt;
    return *shared;
}

std::vector<std::string> KeyValueStore::keys() const {
    std::lock_guard lock(valuesMutex_);
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (const auto& [key, text] : values_) out.push_back(key);
    return out;
}

void KeyValueStore::show(Entries entries) {
    std::lock_guard lock(valuesMutex_);
    for (auto& [key, text] : entries) values_.insert_or_assign(key, std::make_shared<const std::string>(std::move(text)));
}

KeyValueStore::Entries KeyValueStore::shownEntries(const std::vector<std::string>& keys) const {
    Entries out;
    std::lock_guard lock(valuesMutex_);
    for (const auto& key : keys)
        if (auto found = values_.find(key); found != values_.end()) out.emplace_back(key, *found->second);
    return out;
}

StoreResult KeyValueStore::writeShown(const std::vector<std::string>& keys) {
    std::lock_guard lock(mutex_);
    // What reads see as the write begins: a later show is stored by the write that follows it.
    return writeEntries(shownEntries(keys));
}

StoreResult KeyValueStore::writeEntries(const Entries& entries) {
    return write([&] { return writeLocked(entries); },
                 [&](const StoreError& error) -> StoreResult {
                     for (const auto& [key, text] : entries) held_.entries[key] = text;
                     return error;
                 });
}

StoreResult KeyValueStore::setText(const std::string& key, const std::string& text) { return setTexts({{key, text}}); }

StoreResult KeyValueStore::setTexts(const Entries& entries) {
    return update({}, [&](const std::optional<std::string>&) { return entries; });
}

StoreResult KeyValueStore::update(const std::string& key,
                                  const std::function<Entries(const std::optional<std::string>& current)>& change) {
    // Held from the read to the write, so that no other write comes between them.
    std::lock_guard lock(mutex_);
    const Entries entries = change(key.empty() ? std::nullopt : text(key));
    if (entries.empty()) return {};
    show(entries);
    return writeEntries(entries);
}

KeyValueStore::Entries KeyValueStore::records() const {
    Entries out;
    forEachRecord([&](std::string_view id, std::string_view text) { out.emplace_back(id, text); });
    return out;
}


std::optional<std::string> KeyValueStore::newestRecordText(const std::string& id) const {
    Statement read(db_, "SELECT json FROM books NOT INDEXED WHERE id = ?1 ORDER BY rowid DESC LIMIT 1");
    if (!read) return std::nullopt;
    read.bind(1, id);
    if (sqlite3_step(read.get()) != SQLITE_ROW) return std::nullopt;
    return columnText(read.get(), 0);
}

void KeyValueStore::forEachRecord(const std::function<void(std::string_view id, std::string_view text)>& visit) const {
    // A few rows at a time: the store is not held while the caller works on them (decoding a large
    // library takes long), so small reads and writes from other threads go on meanwhile.
    constexpr int batch = 32;
    // Changes held for the session, as they stand when the reading begins, take the place of the rows.
    Held held;
    std::size_t mergesSeen = 0;
    {
        std::lock_guard lock(mutex_);
        held.records = held_.records;
        held.order = held_.order;
        held.replaceAll = held_.replaceAll;
        mergesSeen = mergedBooks_.size();
    }
    std::unordered_set<std::string> visited;
    std::set<std::string> met;  // held ids found among the rows
    sqlite3_int64 after = 0;
    std::string lastId;
    for (bool more = !held.replaceAll; more && !stop_->stopped();) {
        std::vector<std::tuple<sqlite3_int64, std::string, std::string>> rows;
        // Books visited already whose rows a write made one meanwhile: given again, with the text kept,
        // which takes the place of the one given before.
        Entries again;
        bool resumed = false;  // `after` is a row of a new store
        {
            std::lock_guard lock(mutex_);
            if (!db_) break;
            for (; mergesSeen < mergedBooks_.size(); ++mergesSeen) {
                const auto& id = mergedBooks_[mergesSeen];
                if (!visited.contains(id) || held.records.contains(id)) continue;
                if (auto text = newestRecordText(id)) again.emplace_back(id, std::move(*text));
            }
            std::string damage;
            {
                Statement stmt(db_, "SELECT rowid, id, json FROM books WHERE rowid > ?1 ORDER BY rowid LIMIT ?2");
                int code = SQLITE_ERROR;
                if (stmt) {
                    sqlite3_bind_int64(stmt.get(), 1, after);
                    sqlite3_bind_int(stmt.get(), 2, batch);
                    while ((code = sqlite3_step(stmt.get())) == SQLITE_ROW)
                        rows.emplace_back(sqlite3_column_int64(stmt.get(), 0), columnText(stmt.get(), 1),
                                          columnText(stmt.get(), 2));
                }
                more = code == SQLITE_DONE && rows.size() == batch;
                if (code != SQLITE_DONE && damagedNow()) damage = sqlite3_errmsg(db_);
            }
            if (!damage.empty()) {
                // Handled as at open; the reading goes on in the new store after the last row read,
                // the carried rows being in the same order.
                if (!rows.empty()) lastId = std::get<1>(rows.back());
                damageFound(damage);
                resumed = true;
                after = 0;
                more = db_ != nullptr;
                if (session_.phase == Phase::kept) {
                    // No new store could be made: what could be read holds for the session, in stored
                    // order, and the reading goes on through it.
                    held.records = held_.records;
                    held.order = held_.order;
                    held.replaceAll = true;
                    met.clear();
                } else if (more && !lastId.empty()) {
                    Statement find(db_, "SELECT rowid FROM books WHERE id = ?1");
                    find.bind(1, lastId);
                    more = find && sqlite3_step(find.get()) == SQLITE_ROW;
                    if (more) after = sqlite3_column_int64(find.get(), 0);
                }
            }
        }
        for (const auto& [id, text] : again) visit(id, text);
        for (const auto& [rowid, id, text] : rows) {
            if (!resumed) after = rowid;
            lastId = id;
            visited.insert(id);
            if (auto change = held.records.find(id); change != held.records.end()) {
                met.insert(id);
                if (change->second) visit(id, *change->second);
            } else {
                visit(id, text);
            }
        }
    }
    for (const auto& id : held.order)
        if (!met.contains(id) && !visited.contains(id))
            if (const auto& text = held.records.at(id)) visit(id, *text);
}

StoreResult KeyValueStore::changeRecords(const RecordChange& change) {
    std::lock_guard lock(mutex_);
    show(change.entries);
    return write(
        [&] {
            if (change.replaceAll && !exec("DELETE FROM books")) return false;
            return removeRecordsLocked(change.remove) && putRecordsLocked(change.put) && writeLocked(change.entries);
        },
        [&](const StoreError& error) -> StoreResult {
            hold(change);
            return error;
        });
}

}  // namespace vireloom
