#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Rx/VirtualTimeScheduler.h"

namespace vireloom::test {

// A fresh world for one test: a new data folder (VIRELOOM_HOME) with its own temporary folder
// (TMPDIR); no shared instance made yet
// (settings store, remote configuration, state store, analytics, view models, audio services, ad
// stand-ins...: each is made anew, inside this data folder, on first use); the audio device closed;
// the launch pause off; process-wide values as on a fresh launch; and virtual time: the virtual
// scheduler is the main scheduler and the clock, while background, utility, userInteractive and
// storeReader are real serial queues timed by it.
//
// The test mains give every test one (FreshWorldListener); the fixtures CoreTest and ScreenTest hold
// one in `env` for tests that need the scheduler or the folder. Worlds nest: one made inside another
// starts afresh, and what it replaced lives on until the outermost world ends, after the test's own
// objects. The outermost one tears everything down (windows closed, queues drained, instances
// destroyed latest made first, audio closed, VIRELOOM_* variables restored, folders removed), so the
// next test in the same process starts clean.
class TestEnvironment {
public:
    explicit TestEnvironment(double start = 1'700'000'000.0);
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    std::shared_ptr<VirtualTimeScheduler> scheduler;
    std::filesystem::path home;

    void advance(double seconds) { scheduler->advanceBy(seconds); }
    // Runs due work, waiting in real time for other threads (HTTP, file writes, audio), until `done`
    // holds; false after `realTimeout` seconds. The deadline is generous on purpose: wait for the
    // event, never for a fixed time.
    bool runUntil(const std::function<bool()>& done, double realTimeout = 20.0) {
        return scheduler->runUntil(done, realTimeout);
    }
    // Waits until the background, utility, userInteractive and storeReader queues have finished what they hold.
    void drainQueues(double realTimeout = 20.0);
    // Lets everything in flight land without moving the clock: runs due work until every HTTP
    // request sent has been answered and handled, the queues are idle and nothing more is due.
    // False if that has not happened within `realTimeout` seconds.
    bool settle(double realTimeout = 20.0);
    // The same without waiting for HTTP: runs due work until the queues are idle and nothing more is
    // due, so what a world starts off the main thread (the stored state's read) is in, while a request
    // another world left in flight does not hold it up.
    bool settleQueues(double realTimeout = 20.0);

    // Extra steps for every world: `start` runs when a world starts, `end` first thing when one
    // ends (the screen tests close windows and flush deferred deletes there), `finish` once its
    // shared instances are gone (the screen tests drop events still posted for them).
    static void addHooks(std::function<void()> start, std::function<void()> end, std::function<void()> finish = {});
};

// Collects console lines while alive.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    std::vector<std::string> lines() const;
    std::string text() const;
    bool contains(const std::string& needle) const;

private:
    int id_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A new empty temporary folder.
std::filesystem::path makeTempFolder(const std::string& prefix);

// Copies the app's resources into a new folder of this world and points the app's bundle at the copy
// until the outermost world ends: a test that watches the files the app reads sees only its own reads.
// The copy's path.
std::filesystem::path usePrivateResources();

}  // namespace vireloom::test
