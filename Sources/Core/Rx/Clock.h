#pragma once
#include <memory>

namespace vireloom {

// Wall time in seconds since 1970. App code reads time only through the shared clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class SystemClock : public Clock {
public:
    double now() const override;
};

Clock& appClock();
// Replaces the shared clock (tests install the virtual one); nullptr restores the system clock.
void setAppClock(std::shared_ptr<Clock> clock);

}  // namespace vireloom
