/*
 * Keeps the value, the change callback, the completion and the pending timers in one shared State.
 * Each scheduled frame holds State too, so frames and the finishing step keep it alive. animateTo
 * first stops any running animation, which reports false, then schedules frames every 1/60 s on
 * the main scheduler plus one finishing step. The finishing step lands the exact target and
 * reports true. The destructor disposes the timers. With frames switched off, only the finishing
 * step is scheduled.
 */
#include "AnimatedValue.h"

#include <atomic>
#include <cmath>

#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {
std::atomic<bool> gFramesEnabled{true};
constexpr double kFrame = 1.0 / 60.0;
}  // namespace

void AnimatedValue::setFramesEnabled(bool enabled) { gFramesEnabled = enabled; }
bool AnimatedValue::framesEnabled() { return gFramesEnabled; }

double AnimatedValue::ease(AnimationCurve curve, double t) {
    // Inputs are clamped, so frames read late past the end give the end position. For easeInOut, t
    // = 0.25 gives 0.125 and t = 0.75 gives 0.875.
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
        case AnimationCurve::linear: return t;
        case AnimationCurve::easeIn: return t * t;
        case AnimationCurve::easeOut: return 1 - (1 - t) * (1 - t);
        case AnimationCurve::easeInOut: return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
        case AnimationCurve::spring: return 1 - std::exp(-6 * t) * std::cos(10 * t);
    }
    return t;
}

AnimatedValue::AnimatedValue(double initial) : state_(std::make_shared<State>()) { state_->value = initial; }

AnimatedValue::~AnimatedValue() { state_->timers.dispose(); }

// The completion is moved out and cleared before it is called. It runs only if an animation was
// running, so setValue when idle reports nothing.
void AnimatedValue::stop(bool finished) {
    state_->timers.dispose();
    state_->timers = Disposable();
    bool was = state_->animating;
    state_->animating = false;
    auto completion = std::move(state_->completion);
    state_->completion = nullptr;
    if (was && completion) completion(finished);
}

void AnimatedValue::setValue(double v) {
    stop(false);
    state_->value = v;
    if (state_->apply) state_->apply(v);
}

void AnimatedValue::animateTo(double target, double seconds, AnimationCurve curve, std::function<void(bool)> completion,
                              double delay) {
    stop(false);
    auto st = state_;
    st->animating = true;
    st->completion = std::move(completion);
    auto main = sharedSchedulers().main;
    const double from = st->value;
    // The timers are cleared before the completion runs, so a completion that starts a new
    // animation keeps the new timers and completion.
    auto finish = [st, target] {
        st->timers.dispose();
        st->timers = Disposable();
        st->value = target;
        st->animating = false;
        if (st->apply) st->apply(target);
        if (auto c = std::move(st->completion)) {
            st->completion = nullptr;
            c(true);
        }
    };
    Disposable timers = st->timers;
    if (framesEnabled() && seconds > 0) {
        // Frames are scheduled relative to the start; each reads the clock for its position.
        const double start = appClock().now() + delay;
        // Frames fall strictly before `seconds`; the end value comes from finish, not from the
        // last frame.
        for (double t = kFrame; t < seconds; t += kFrame) {
            timers.add(main->scheduleAfter(delay + t, [st, from, target, curve, seconds, start] {
                // Each frame's position comes from the clock relative to the start, so a late
                // frame catches up instead of lagging.
                double p = ease(curve, (appClock().now() - start) / seconds);
                st->value = from + (target - from) * p;
                if (st->apply) st->apply(st->value);
            }));
        }
    }
    // The finishing step is always scheduled, even when frames are off or seconds is zero or
    // negative (then it runs after `delay` alone).
    timers.add(main->scheduleAfter(delay + std::max(0.0, seconds), finish));
}

}  // namespace vireloom
