/*
 * Keeps the shared clock in one static shared_ptr that is read and replaced with atomic
 * operations.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>

namespace vireloom {

double SystemClock::now() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

namespace {
std::shared_ptr<Clock>& slot() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
}  // namespace

Clock& appClock() { return *std::atomic_load(&slot()); }

void setAppClock(std::shared_ptr<Clock> clock) {
    // A null argument installs a fresh system clock, so the slot is never left empty.
    std::atomic_store(&slot(), clock ? std::move(clock) : std::shared_ptr<Clock>(std::make_shared<SystemClock>()));
}

}  // namespace vireloom
