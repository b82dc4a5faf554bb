#pragma once
#include <functional>
#include <memory>

#include "Disposable.h"

namespace vireloom {

// Where work runs. Delays are in seconds; disposing the result cancels work not yet started.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual Disposable schedule(std::function<void()> work) = 0;
    virtual Disposable scheduleAfter(double seconds, std::function<void()> work) = 0;
    // True when the calling thread is the one this scheduler runs its work on.
    virtual bool isCurrentThread() const = 0;
    // Delivery for observe-on: the main schedulers run inline when already on their thread with
    // nothing else queued through this path, the others always queue.
    virtual Disposable scheduleObserved(std::function<void()> work) { return schedule(std::move(work)); }
};

using SchedulerPtr = std::shared_ptr<Scheduler>;

}  // namespace vireloom
