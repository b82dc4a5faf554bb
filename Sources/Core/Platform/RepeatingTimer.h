#pragma once
#include <functional>

#include "Disposable.h"
#include "Scheduler.h"

namespace vireloom {

// Runs `tick` every `interval` seconds on `scheduler` (first tick one interval from now) until the
// result is disposed.
Disposable scheduleRepeating(const SchedulerPtr& scheduler, double interval, std::function<void()> tick);

}  // namespace vireloom
