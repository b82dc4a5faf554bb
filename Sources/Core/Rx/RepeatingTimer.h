#pragma once
#include <functional>

#include "Disposable.h"
#include "Scheduler.h"

namespace vireloom {

// Runs `tick` every `interval` seconds on `scheduler` (first tick one interval from now) until the
// result is disposed.
Disposable scheduleRepeating(const SchedulerPtr& scheduler, double interval, std::function<void()> tick);

// The same on the main scheduler.
class RepeatingTimer {
public:
    static Disposable scheduleOnMain(double interval, std::function<void()> work);
};

}  // namespace vireloom
