/*
 * Runs timed work from a TimedQueue on the thread that calls run() or runUntil(), sleeping on a
 * condition variable between items. scheduleAfter from any thread wakes the sleeper, and stop()
 * ends run().
 */
#include "RunLoopScheduler.h"

#include <algorithm>
#include <chrono>

namespace vireloom {

RunLoopScheduler::RunLoopScheduler() : thread_(std::this_thread::get_id()) {}

double RunLoopScheduler::monotonicNow() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Disposable RunLoopScheduler::schedule(std::function<void()> work) { return scheduleAfter(0, std::move(work)); }

Disposable RunLoopScheduler::scheduleAfter(double seconds, std::function<void()> work) {
    Disposable d = queue_.push(monotonicNow() + std::max(0.0, seconds), std::move(work));
    {
        std::lock_guard lock(mutex_);
    }
    wake_.notify_all();
    return d;
}

bool RunLoopScheduler::isCurrentThread() const { return std::this_thread::get_id() == thread_; }

void RunLoopScheduler::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    wake_.notify_all();
}

void RunLoopScheduler::run() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = false;
    }
    // With a 1e12-second timeout, run() ends through stop() rather than the deadline.
    runUntil([this] {
        std::lock_guard lock(mutex_);
        return stopped_;
    }, 1e12);
}

bool RunLoopScheduler::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
    const double deadline = monotonicNow() + timeoutSeconds;
    while (true) {
        while (auto item = queue_.popDue(monotonicNow())) {
            item->work();
            // done is checked after each item, so runUntil returns as soon as it holds and leaves
            // later due items queued.
            if (done()) return true;
        }
        if (done()) return true;
        double now = monotonicNow();
        if (now >= deadline) return false;
        std::unique_lock lock(mutex_);
        if (stopped_) continue;  // let done() observe it
        double until = deadline;
        // The sleep is clamped to 0..2 ms. An item due in 0.5 s still brings a wake after 2 ms,
        // and an overdue one (negative gap) waits 0.
        if (auto next = queue_.nextDue()) until = std::min(until, *next);
        // Short slices: `done` may turn true through work on other threads that posts nothing here.
        wake_.wait_for(lock, std::chrono::duration<double>(std::clamp(until - now, 0.0, 0.002)));
    }
}

}  // namespace vireloom
