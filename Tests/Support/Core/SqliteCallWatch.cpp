/*
 * Hooks SQLite's file calls by registering, as the new default, a copy of the previous default
 * file system. On each open, this copy swaps the file's method table for a cached copy whose read,
 * write, truncate, sync and shared-lock entries go through the wrappers here. The wrappers find
 * the live watch through one global pointer, taken under its own mutex. Sync counts, the hold on
 * one thread and the step before each change all live in that watch's State. A new watch replaces
 * the global one, and with no watch the calls pass straight through.
 */
#include "SqliteCallWatch.h"

#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>
#include <optional>

namespace vireloom::test {

// Shared between the watch object and the file wrappers. Every field is used under `mutex`, and
// `changed` wakes both the held thread and the waiter in waitUntilHeld.
struct SqliteCallWatch::State {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<std::thread::id, std::size_t> syncs;
    std::optional<std::thread::id> held;
    bool waiting = false;
    bool released = false;
    bool timedOut = false;
    double holdTimeout = 10.0;
    std::function<void(const std::string&)> beforeChange;
};

namespace {

std::mutex watchMutex;
std::shared_ptr<SqliteCallWatch::State> watching;  // the live watch's

// Returns a copy of the pointer, so the State stays alive for the whole wrapper call even if its
// watch ends meanwhile.
std::shared_ptr<SqliteCallWatch::State> current() {
    std::lock_guard lock(watchMutex);
    return watching;
}

// The layer keeps each file as the real file system made it and only swaps its method table for a
// copy whose few watched calls go through here to the real ones.
struct Methods {
    // The table sits at offset zero, so the method pointer a file carries can be cast back to the
    // Methods around it, as real() does.
    sqlite3_io_methods methods;  // first: a file's method pointer leads back here
    const sqlite3_io_methods* real;
};

const sqlite3_io_methods* real(sqlite3_file* f) { return reinterpret_cast<const Methods*>(f->pMethods)->real; }

// Each open file's name, for the steps before its changes.
std::mutex namesMutex;
std::map<const sqlite3_file*, std::string> names;

// The live watch's step before a change, if it has one.
std::function<void(const std::string&)> changeStep() {
    auto state = current();
    if (!state) return {};
    std::lock_guard lock(state->mutex);
    // The step is copied out and run with no lock held, so it may call back into the watch,
    // release() for one, without deadlocking.
    return state->beforeChange;
}

void beforeChange(const char* call, sqlite3_file* f) {
    const auto step = changeStep();
    if (!step) return;
    std::string name;
    {
        std::lock_guard lock(namesMutex);
        // A file opened before the layer was installed has no entry here and is reported with an
        // empty name.
        if (auto found = names.find(f); found != names.end()) name = found->second;
    }
    step(std::string(call) + " " + name);
}

void pause() {
    auto state = current();
    if (!state) return;
    std::unique_lock lock(state->mutex);
    // Only the held thread waits, and only until release() is called on this watch. `released` is
    // never reset, so once a hold ends it stays ended.
    if (state->held != std::this_thread::get_id() || state->released) return;
    state->waiting = true;
    state->changed.notify_all();
    // On timeout the watch marks itself both timed out and released, so waitUntilHeld returns
    // false and later calls no longer wait.
    if (!state->changed.wait_for(lock, std::chrono::duration<double>(state->holdTimeout), [&] { return state->released; })) {
        state->timedOut = true;
        state->released = true;
        state->changed.notify_all();
    }
}

int xRead(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    pause();
    return real(f)->xRead(f, p, n, at);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    // Only taking a shared lock can be held. An unlock never waits, though both count as changes.
    if (flags & SQLITE_SHM_LOCK) pause();
    beforeChange(flags & SQLITE_SHM_LOCK ? "lock" : "unlock", f);
    return real(f)->xShmLock(f, offset, n, flags);
}
int xSync(sqlite3_file* f, int flags) {
    if (auto state = current()) {
        std::lock_guard lock(state->mutex);
        // Counted before the step and the real sync run, so a sync that then fails is still
        // counted.
        ++state->syncs[std::this_thread::get_id()];
    }
    beforeChange("sync", f);
    return real(f)->xSync(f, flags);
}
int xWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    beforeChange("write", f);
    return real(f)->xWrite(f, p, n, at);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    beforeChange("truncate", f);
    return real(f)->xTruncate(f, size);
}

const sqlite3_io_methods* watched(const sqlite3_io_methods* methods) {
    static std::mutex mutex;
    // A list, so the tables keep their addresses as more are added; open files keep pointing at
    // them.
    static std::list<Methods> made;  // one per real table, kept for the process
    std::lock_guard lock(mutex);
    for (const auto& m : made)
        if (m.real == methods) return &m.methods;
    Methods m{*methods, methods};
    m.methods.xRead = xRead;
    m.methods.xSync = xSync;
    m.methods.xWrite = xWrite;
    m.methods.xTruncate = xTruncate;
    // Kept as the real entry when the table has no shared-memory calls, so the copy never routes
    // to a missing function.
    if (methods->iVersion >= 2 && methods->xShmLock) m.methods.xShmLock = xShmLock;
    return &made.emplace_back(m).methods;
}

sqlite3_vfs* realVfs = nullptr;

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    const int rc = realVfs->xOpen(realVfs, name, f, flags, outFlags);
    // The file keeps the real file system's layout, since the registered copy has the same file
    // size.
    if (rc == SQLITE_OK && f->pMethods) {
        f->pMethods = watched(f->pMethods);
        std::lock_guard lock(namesMutex);
        // Only the last part of the path is kept, such as "settings.sqlite-wal". A nameless
        // temporary file gets an empty name.
        names[f] = name ? std::filesystem::path(name).filename().string() : std::string();
    }
    return rc;
}

int xDelete(sqlite3_vfs*, const char* name, int syncFolder) {
    if (const auto step = changeStep()) step("remove " + std::filesystem::path(name).filename().string());
    return realVfs->xDelete(realVfs, name, syncFolder);
}

void install() {
    // Runs once per process. realVfs is the default at that moment, and the copy is never freed
    // because SQLite keeps its pointer while it is registered.
    static const bool installed = [] {
        realVfs = sqlite3_vfs_find(nullptr);
        auto* made = new sqlite3_vfs(*realVfs);
        made->zName = "vireloom-call-watch";
        made->pNext = nullptr;
        made->xOpen = xOpen;
        made->xDelete = xDelete;
        return sqlite3_vfs_register(made, 1) == SQLITE_OK;
    }();
    (void)installed;
}

}  // namespace

SqliteCallWatch::SqliteCallWatch(double holdTimeout) : state_(std::make_shared<State>()) {
    // The layer is installed before the watch goes live, so files opened after construction
    // already pass through the wrappers.
    install();
    state_->holdTimeout = holdTimeout;
    std::lock_guard lock(watchMutex);
    watching = state_;
}

SqliteCallWatch::~SqliteCallWatch() {
    // Released first, so a thread still held is not left waiting until its timeout.
    release();
    std::lock_guard lock(watchMutex);
    // A newer watch may have taken over the global pointer; in that case it is left in place.
    if (watching == state_) watching.reset();
}

std::size_t SqliteCallWatch::syncs() const {
    std::lock_guard lock(state_->mutex);
    std::size_t all = 0;
    // Sums the counts of every thread that synced: 2 on one thread and 3 on another give 5.
    for (const auto& [thread, n] : state_->syncs) all += n;
    return all;
}

std::size_t SqliteCallWatch::syncsOn(std::thread::id thread) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->syncs.find(thread);
    return found == state_->syncs.end() ? 0 : found->second;
}

void SqliteCallWatch::holdThisThread() {
    std::lock_guard lock(state_->mutex);
    // Only one thread can be held; calling this on another thread moves the hold there.
    state_->held = std::this_thread::get_id();
}

bool SqliteCallWatch::waitUntilHeld() {
    std::unique_lock lock(state_->mutex);
    // Has no deadline of its own: it ends when the held thread reaches its wait in pause, or when
    // that wait times out.
    state_->changed.wait(lock, [&] { return state_->waiting || state_->timedOut; });
    return !state_->timedOut;
}

void SqliteCallWatch::release() {
    {
        std::lock_guard lock(state_->mutex);
        state_->released = true;
    }
    // Notifies after the lock is released, so woken threads can take it at once.
    state_->changed.notify_all();
}

void SqliteCallWatch::beforeEachChange(std::function<void(const std::string& call)> step) {
    std::lock_guard lock(state_->mutex);
    state_->beforeChange = std::move(step);
}

bool SqliteCallWatch::timedOut() const {
    std::lock_guard lock(state_->mutex);
    return state_->timedOut;
}

}  // namespace vireloom::test
