#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Scheduler.h"

namespace vireloom {

// One worker thread running one item at a time, off the main thread. Delays are timed by the
// `timing` scheduler (the main one), so virtual time governs them in tests.
class SerialQueueScheduler : public Scheduler {
public:
    SerialQueueScheduler(std::string name, SchedulerPtr timing);
    ~SerialQueueScheduler() override;

    Disposable schedule(std::function<void()> work) override;
    Disposable scheduleAfter(double seconds, std::function<void()> work) override;
    bool isCurrentThread() const override;
    const std::string& name() const { return name_; }

private:
    void loop();
    struct Item {
        std::function<void()> work;
        Disposable handle;
    };
    std::string name_;
    SchedulerPtr timing_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> items_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace vireloom
