/*
 * Gives the shared TimeService and reads the app clock in whole seconds.
 */
#include "TimeService.h"

#include "Platform/SharedInstance.h"
#include "Rx/Clock.h"

namespace vireloom {

TimeService& TimeService::shared() {
    // Allocated once and never deleted, so it outlives static teardown.
    static auto& instance = *new SharedInstance<TimeService>();
    return *instance;
}

std::int64_t TimeService::now() const { return static_cast<std::int64_t>(appClock().now()); }

}  // namespace vireloom
