/*
 * A test main scheduler whose clock moves only when told. Work enters a TimedQueue stamped with
 * virtual time, and advanceTo runs it in due order. runUntil mixes that with short real-time waits
 * for work posted from other threads.
 */
#include "VirtualTimeScheduler.h"

#include <chrono>

namespace vireloom {

VirtualTimeScheduler::VirtualTimeScheduler(double start)
    : start_(start), now_(start), thread_(std::this_thread::get_id()) {}

double VirtualTimeScheduler::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

double VirtualTimeScheduler::elapsed() const { return now() - start_; }

std::optional<double> VirtualTimeScheduler::nextDue() { return queue_.nextDue(); }

// The taken vector is cleared outside the queue's lock, so work destroyed there can push again
// without deadlock.
void VirtualTimeScheduler::discardPending() {
    // What the dropped work held may schedule again as it goes: drop until nothing is left.
    for (auto items = queue_.takeAll(); !items.empty(); items = queue_.takeAll()) items.clear();
}

Disposable VirtualTimeScheduler::schedule(std::function<void()> work) { return scheduleAfter(0, std::move(work)); }

Disposable VirtualTimeScheduler::scheduleAfter(double seconds, std::function<void()> work) {
    Disposable d;
    {
        std::lock_guard lock(mutex_);
        d = queue_.push(now_ + std::max(0.0, seconds), std::move(work));
    }
    wake_.notify_all();
    return d;
}

bool VirtualTimeScheduler::isCurrentThread() const { return std::this_thread::get_id() == thread_; }

void VirtualTimeScheduler::advanceBy(double seconds) { advanceTo(now() + seconds); }

// Each item sets now_ to its due time before running, so delays it posts count from then. With now
// at 100 and items at 101 and 103, advanceTo(102) runs the first at 101. A 0.5 s delay it posts
// lands at 101.5 and runs in the same call. Then now_ becomes 102.
void VirtualTimeScheduler::advanceTo(double time) {
    while (auto item = queue_.popDue(time)) {
        {
            std::lock_guard lock(mutex_);
            // now_ never moves back, even for an item due before the current time.
            if (item->due > now_) now_ = item->due;
        }
        item->work();
    }
    std::lock_guard lock(mutex_);
    if (time > now_) now_ = time;
}

bool VirtualTimeScheduler::hasWorkDue() {
    std::lock_guard lock(mutex_);
    auto next = queue_.nextDue();
    return next && *next <= now_;
}

bool VirtualTimeScheduler::waitForWorkDue(double realTimeoutSeconds) {
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, std::chrono::duration<double>(realTimeoutSeconds), [&] {
        auto next = queue_.nextDue();
        return next && *next <= now_;
    });
}

bool VirtualTimeScheduler::runUntil(const std::function<bool()>& done, double realTimeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeoutSeconds);
    while (true) {
        runPending();
        if (done()) return true;
        std::unique_lock lock(mutex_);
        auto next = queue_.nextDue();
        // Work posted since runPending is already due, so run it without sleeping.
        if (next && *next <= now_) continue;
        // Work on other threads can make `done` true without posting here: look again soon.
        if (std::chrono::steady_clock::now() >= deadline) {
            lock.unlock();
            runPending();
            return done();
        }
        wake_.wait_for(lock, std::chrono::milliseconds(2));
    }
}

}  // namespace vireloom
