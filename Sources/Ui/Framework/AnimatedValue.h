#pragma once
#include <functional>
#include <memory>

#include "Rx/Disposable.h"

namespace vireloom {

enum class AnimationCurve { linear, easeInOut, easeOut, easeIn, spring };

// A number that layouts read (a constraint constant, a width, an opacity) and that can be changed at
// once or animated on the main scheduler, so in tests it reaches its end at its virtual time.
// With frames switched off (tests), no in-between values are drawn; the end still lands on time.
class AnimatedValue {
public:
    explicit AnimatedValue(double initial = 0);
    ~AnimatedValue();

    double value() const { return state_->value; }
    // Sets the value at once, ending a running animation without its completion.
    void setValue(double v);
    // Moves to `target` over `seconds`; `completion(true)` runs once the end value is set,
    // `completion(false)` when another change interrupts it.
    void animateTo(double target, double seconds, AnimationCurve curve = AnimationCurve::easeInOut,
                   std::function<void(bool)> completion = {}, double delay = 0);
    bool isAnimating() const { return state_->animating; }
    // Called with every new value (frames and end).
    void onChange(std::function<void(double)> apply) { state_->apply = std::move(apply); }

    // Process-wide switch for drawn in-between frames (on in the app, off in tests).
    static void setFramesEnabled(bool enabled);
    static bool framesEnabled();
    // The in-between position (0..1 in, 0..1 out; the spring may overshoot).
    static double ease(AnimationCurve curve, double t);

private:
    struct State {
        double value = 0;
        bool animating = false;
        std::function<void(double)> apply;
        std::function<void(bool)> completion;
        Disposable timers;
    };
    void stop(bool finished);
    std::shared_ptr<State> state_;
};

}  // namespace vireloom
