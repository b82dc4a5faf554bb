#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "MainSchedulerBase.h"
#include "TimedQueue.h"

namespace vireloom {

// A plain main loop for core tests and tools: the thread that made it runs its work when it calls
// run() or runUntil().
class RunLoopScheduler : public MainSchedulerBase {
public:
    RunLoopScheduler();
    Disposable schedule(std::function<void()> work) override;
    Disposable scheduleAfter(double seconds, std::function<void()> work) override;
    bool isCurrentThread() const override;

    // Runs work until stop() is called.
    void run();
    void stop();
    // Runs work until `done` holds or `timeoutSeconds` of real time pass; returns whether it held.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds = 5.0);

private:
    double monotonicNow() const;
    TimedQueue queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    std::thread::id thread_;
};

}  // namespace vireloom
