/*
 * Runs work in FIFO order on one owned worker thread. schedule appends to a deque under mutex_ and
 * wakes the loop, and delayed work first waits on the timing scheduler. The destructor stops and
 * joins the thread.
 */
#include "SerialQueueScheduler.h"

namespace vireloom {

// worker_ is declared last, so the thread starts only after the mutex, deque and flag it uses
// exist.
SerialQueueScheduler::SerialQueueScheduler(std::string name, SchedulerPtr timing)
    : name_(std::move(name)), timing_(std::move(timing)), worker_([this] { loop(); }) {}

SerialQueueScheduler::~SerialQueueScheduler() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

Disposable SerialQueueScheduler::schedule(std::function<void()> work) {
    Disposable handle;
    {
        std::lock_guard lock(mutex_);
        items_.push_back({std::move(work), handle});
    }
    wake_.notify_one();
    return handle;
}

Disposable SerialQueueScheduler::scheduleAfter(double seconds, std::function<void()> work) {
    if (seconds <= 0 || !timing_) return schedule(std::move(work));
    Disposable result;
    // The result gathers the timer's handle and later the queue's, so disposing it before or after
    // the delay cancels the work.
    result.add(timing_->scheduleAfter(seconds, [this, result, work = std::move(work)] {
        if (!result.isDisposed()) result.add(schedule(work));
    }));
    return result;
}

bool SerialQueueScheduler::isCurrentThread() const { return std::this_thread::get_id() == worker_.get_id(); }

void SerialQueueScheduler::loop() {
    while (true) {
        Item item;
        {
            std::unique_lock lock(mutex_);
            // The thread returns only once the deque is empty, so items still queued at
            // destruction run first.
            wake_.wait(lock, [this] { return stopping_ || !items_.empty(); });
            if (items_.empty()) return;  // stopping, and nothing left
            item = std::move(items_.front());
            items_.pop_front();
        }
        if (!item.handle.isDisposed()) item.work();
    }
}

}  // namespace vireloom
