#pragma once
#include <atomic>
#include <mutex>
#include <vector>

struct sqlite3;

namespace vireloom {

// Ends a store's opening early, from any thread: the check or the salvage under way is interrupted
// (a wait for a lock included), and no later step of the opening starts. What the opening leaves is a
// state the next start recognises; the store it makes is not open.
class OpeningStop {
public:
    OpeningStop() = default;
    OpeningStop(const OpeningStop&) = delete;
    OpeningStop& operator=(const OpeningStop&) = delete;

    void stop();
    bool stopped() const { return stopped_.load(); }

    // The connection the opening works on now (none: null); a stop interrupts it. The opening's own.
    void watch(sqlite3* db);
    // Another connection a stop interrupts until it is forgotten (a long read beside the opening's, such
    // as the whole file's check on a connection of its own).
    void listen(sqlite3* db);
    void forget(sqlite3* db);
    // Ends every statement of `db` within a moment of a stop, one that begins after it included, from
    // within the connection: nothing outside it needs to know when it closes. A null `stop` ends that.
    static void guard(sqlite3* db, const OpeningStop* stop);
    // The connections a stop would interrupt now.
    std::vector<sqlite3*> interruptible();
    // SQLite's busy handler for the opening's connections: waits a little at a time, up to a few
    // seconds in all, while not stopped.
    static int busy(void* stop, int tries);

private:
    std::atomic<bool> stopped_{false};
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3*> others_;
};

}  // namespace vireloom
