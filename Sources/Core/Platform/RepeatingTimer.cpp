/*
 * Runs work on the main scheduler by arming one delayed call at a time, which re-arms itself after
 * work returns, so each interval is timed from the end of the last run.
 */
#include "RepeatingTimer.h"

#include <memory>

#include "Platform/SharedSchedulers.h"

namespace vireloom {

namespace {
struct TimerState {
    double interval;
    std::function<void()> work;
    Disposable lifetime;
    Disposable pending;
};

void scheduleNext(const std::shared_ptr<TimerState>& state) {
    // The pending call holds only a weak reference; the disposer added to lifetime keeps the state
    // alive.
    std::weak_ptr<TimerState> weak = state;
    state->pending = sharedSchedulers().main->scheduleAfter(state->interval, [weak] {
        auto s = weak.lock();
        if (!s || s->lifetime.isDisposed()) return;
        s->work();
        // Checked again because work itself may dispose the timer.
        if (!s->lifetime.isDisposed()) scheduleNext(s);
    });
}
}  // namespace

Disposable RepeatingTimer::scheduleOnMain(double interval, std::function<void()> work) {
    auto state = std::make_shared<TimerState>();
    state->interval = interval;
    state->work = std::move(work);
    // The returned handle owns the timer: disposing it stops the next firing.
    state->lifetime.add([state] { state->pending.dispose(); });
    scheduleNext(state);
    return state->lifetime;
}

}  // namespace vireloom
