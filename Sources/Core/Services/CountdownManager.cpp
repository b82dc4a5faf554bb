/*
 * Counts the sleep timer down once a second on the main scheduler and reports each tick through
 * onTick. After the tick that finds zero, it stops every noise in MultiAudioService and calls
 * onFinish.
 */
#include "CountdownManager.h"

#include <cstdio>

#include "MultiAudioService.h"
#include "Platform/SharedInstance.h"
#include "Rx/RepeatingTimer.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

CountdownManager& CountdownManager::shared() {
    static auto& manager = *new SharedInstance<CountdownManager>();
    return *manager;
}

void CountdownManager::setCountdownTime(double seconds) {
    totalTime = seconds;
    remainingTime = seconds;
    invalidateTimer();
}

void CountdownManager::startCountdown() {
    invalidateTimer();
    counting_ = true;
    timer = scheduleRepeating(sharedSchedulers().main, 1.0, [this] { tickCountdown(); });
}

void CountdownManager::invalidateTimer() {
    timer.dispose();
    timer = Disposable();
    counting_ = false;
}

// The tick that reaches 0 only reports it; the next one finishes, so 3 seconds give ticks at 2, 1
// and 0 and finish on the fourth.
void CountdownManager::tickCountdown() {
    if (remainingTime > 0) {
        remainingTime -= 1;
        if (onTick) onTick(remainingTime, totalTime);
        return;
    }
    invalidateTimer();
    MultiAudioService::shared().stopAllNoises();
    if (onFinish) onFinish();
}

std::string CountdownManager::format(double seconds) {
    // The cast drops fractions, so 59.9 gives 0:00:59.
    const long s = static_cast<long>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s % 3600 / 60, s % 60);
    return text;
}

}  // namespace vireloom
