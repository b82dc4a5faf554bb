#include "TimeService.h"

#include "Platform/Clock.h"

namespace vireloom {

TimeService& TimeService::shared() {
    static TimeService instance;
    return instance;
}

std::int64_t TimeService::now() const { return static_cast<std::int64_t>(appClock().now()); }

}  // namespace vireloom
