/*
 * Lets another thread end an opening: stop sets the atomic flag and, under the mutex, interrupts
 * the watched connection and every listened one; a connection watched or listened to after the
 * stop is interrupted at once, so no order of calls escapes it.
 */
#include "OpeningStop.h"

#include <sqlite3.h>

namespace vireloom {

namespace {
// How long an opening waits, in all, for a lock another connection holds.
constexpr int busyLimitMs = 5000;
// Busy gives up once tries reaches 500, since 500 × 10 ms = 5000 ms.
constexpr int busyStepMs = 10;
}  // namespace

void OpeningStop::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (db_) sqlite3_interrupt(db_);
    for (sqlite3* other : others_) sqlite3_interrupt(other);
}

void OpeningStop::watch(sqlite3* db) {
    std::lock_guard lock(mutex_);
    db_ = db;
    if (db_ && stopped_) sqlite3_interrupt(db_);
}

void OpeningStop::listen(sqlite3* db) {
    std::lock_guard lock(mutex_);
    others_.push_back(db);
    if (stopped_) sqlite3_interrupt(db);
}

void OpeningStop::forget(sqlite3* db) {
    std::lock_guard lock(mutex_);
    std::erase(others_, db);
}

void OpeningStop::guard(sqlite3* db, const OpeningStop* stop) {
    constexpr int everyInstructions = 1000;
    if (!stop) return sqlite3_progress_handler(db, 0, nullptr, nullptr);
    // SQLite calls this every 1000 instructions; a nonzero answer ends the statement with
    // SQLITE_INTERRUPT.
    sqlite3_progress_handler(
        db, everyInstructions, [](void* watched) { return static_cast<const OpeningStop*>(watched)->stopped() ? 1 : 0; },
        const_cast<OpeningStop*>(stop));
}

std::vector<sqlite3*> OpeningStop::interruptible() {
    std::lock_guard lock(mutex_);
    std::vector<sqlite3*> all = others_;
    if (db_) all.push_back(db_);
    return all;
}

int OpeningStop::busy(void* stop, int tries) {
    // Zero makes SQLite fail with SQLITE_BUSY; one asks it to try again.
    if (static_cast<OpeningStop*>(stop)->stopped() || tries * busyStepMs >= busyLimitMs) return 0;
    sqlite3_sleep(busyStepMs);
    return 1;
}

}  // namespace vireloom
