#pragma once
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "Rx/Scheduler.h"

namespace vireloom::test {

// Holds a serial queue: what is queued on it after this waits until release() or the end of this object,
// as behind slow work. So that a fault (the main thread waiting for the held work) cannot hang the test,
// the hold ends by itself after `realTimeout` seconds, and `timedOut` then says so.
class HeldQueue {
public:
    explicit HeldQueue(const SchedulerPtr& queue, double realTimeout = 30.0) : state_(std::make_shared<State>()) {
        queue->schedule([state = state_, realTimeout] {
            std::unique_lock lock(state->mutex);
            const bool released =
                state->changed.wait_for(lock, std::chrono::duration<double>(realTimeout), [&] { return state->released; });
            state->timedOut = !released;
        });
    }
    ~HeldQueue() { release(); }
    HeldQueue(const HeldQueue&) = delete;
    HeldQueue& operator=(const HeldQueue&) = delete;

    void release() {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
        }
        state_->changed.notify_all();
    }
    bool timedOut() const {
        std::lock_guard lock(state_->mutex);
        return state_->timedOut;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        bool timedOut = false;
    };
    std::shared_ptr<State> state_;
};

}  // namespace vireloom::test
