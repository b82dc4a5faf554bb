#pragma once
#include <atomic>

#include "Scheduler.h"

namespace vireloom {

// The main thread's scheduler: observed deliveries run inline when they arrive on the main thread
// while nothing else is queued through that path, so order is kept either way.
class MainSchedulerBase : public Scheduler {
public:
    Disposable scheduleObserved(std::function<void()> work) override {
        if (++queued_ == 1 && isCurrentThread()) {
            work();
            --queued_;
            return Disposable();
        }
        return schedule([this, work = std::move(work)] {
            work();
            --queued_;
        });
    }

private:
    std::atomic<int> queued_{0};
};

}  // namespace vireloom
