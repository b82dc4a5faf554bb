#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vireloom::test {

// While alive, counts the syncs SQLite asks of its files, by thread, can hold one thread's file calls
// as behind a slow disk, and can run a step before each call that changes a file. The first watch of the process puts a pass-through file layer under
// SQLite for the rest of it: files opened before that are not seen (make the stores after the watch).
// So that a fault (a thread waiting for the held one) cannot hang the test, a hold ends by itself
// after `holdTimeout` seconds of real time, and `timedOut` then says so.
class SqliteCallWatch {
public:
    explicit SqliteCallWatch(double holdTimeout = 10.0);
    ~SqliteCallWatch();
    SqliteCallWatch(const SqliteCallWatch&) = delete;
    SqliteCallWatch& operator=(const SqliteCallWatch&) = delete;

    // Syncs asked since this watch began: all of them, or those asked on `thread`.
    std::size_t syncs() const;
    std::size_t syncsOn(std::thread::id thread) const;

    // The calling thread's next reads and shared-memory locks (a read transaction's first file calls)
    // wait until release().
    void holdThisThread();
    // Waits until the held thread waits in a file call; false when the hold timed out first.
    bool waitUntilHeld();
    void release();
    bool timedOut() const;

    // Runs `step` on the calling thread before each call by which SQLite changes a file or its shared
    // index: a write, a truncation, a sync, a lock or an unlock of the shared index, a removal. It is
    // given the call and the file's name ("write settings.sqlite-wal"). Between two such calls the files
    // stay as they are: these are the moments a kill can leave different files at.
    void beforeEachChange(std::function<void(const std::string& call)> step);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace vireloom::test
