#pragma once
#include <functional>
#include <string>

#include "Rx/Disposable.h"

namespace vireloom {

// The sleep timer: a one-second countdown that stops every background noise when it ends. It keeps
// running while no screen shows it; the clock made last receives the ticks. Main thread only.
class CountdownManager {
public:
    static CountdownManager& shared();

    Disposable timer;  // set only while counting
    bool isCounting() const { return counting_; }
    double totalTime = 1800;
    double remainingTime = 1800;
    std::function<void(double remaining, double total)> onTick;
    std::function<void()> onFinish;

    // Sets both durations and ends any running countdown.
    void setCountdownTime(double seconds);
    void startCountdown();
    // Stops counting; the durations stay, so a later start continues from the same second.
    void invalidateTimer();
    void tickCountdown();
    // The display form "%d:%02d:%02d" of a duration in seconds (5400 gives 1:30:00).
    static std::string format(double seconds);

private:
    bool counting_ = false;
};

}  // namespace vireloom
