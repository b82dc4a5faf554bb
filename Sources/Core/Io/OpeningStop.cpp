#include "OpeningStop.h"

#include <sqlite3.h>

namespace vireloom {

namespace {
// How long an opening waits, in all, for a lock another connection holds.
constexpr int busyLimitMs = 5000;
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

int OpeningStop::busy(void* stop, int tries) {
    if (static_cast<OpeningStop*>(stop)->stopped() || tries * busyStepMs >= busyLimitMs) return 0;
    sqlite3_sleep(busyStepMs);
    return 1;
}

}  // namespace vireloom
