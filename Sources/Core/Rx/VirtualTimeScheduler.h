#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "Clock.h"
#include "MainSchedulerBase.h"
#include "TimedQueue.h"

namespace vireloom {

// Virtual time for tests: nothing runs until the test advances the clock, so a 1.5 s rule is
// checked in microseconds. It is also the clock: now() starts at `start` seconds since 1970.
class VirtualTimeScheduler : public MainSchedulerBase, public Clock {
public:
    explicit VirtualTimeScheduler(double start = 1'700'000'000.0);

    Disposable schedule(std::function<void()> work) override;
    Disposable scheduleAfter(double seconds, std::function<void()> work) override;
    bool isCurrentThread() const override;
    double now() const override;

    // Runs, in order, everything due up to now + seconds, moving the clock to each item's time.
    void advanceBy(double seconds);
    void advanceTo(double time);
    // Runs what is due now without moving the clock.
    void runPending() { advanceBy(0); }
    // Runs what is due now, waiting in real time for work posted from other threads, until
    // `done` holds; returns false after `realTimeoutSeconds`.
    bool runUntil(const std::function<bool()>& done, double realTimeoutSeconds = 5.0);
    // Whether work is waiting to run at the current virtual time (posted from any thread).
    bool hasWorkDue();
    // Waits in real time, running nothing, until work posted from any thread is due at the current
    // virtual time; false after `realTimeoutSeconds`.
    bool waitForWorkDue(double realTimeoutSeconds);
    // Seconds of virtual time passed since construction.
    double elapsed() const;
    // When the earliest work still waiting is due; none when nothing waits (nothing can fire).
    std::optional<double> nextDue();
    // Drops everything still waiting, unrun, and what it holds: the end of a test's world, whose
    // timers and deliveries would otherwise keep their objects (and this scheduler) alive for ever.
    void discardPending();

private:
    const double start_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    double now_;
    TimedQueue queue_;
    std::thread::id thread_;
};

}  // namespace vireloom
