#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "Disposable.h"

namespace vireloom {

// Work items ordered by due time, then by the order they were added. Thread-safe.
class TimedQueue {
public:
    struct Item {
        double due = 0;
        std::function<void()> work;
        Disposable handle;
    };

    Disposable push(double due, std::function<void()> work);
    // Removes and returns the earliest item due at or before `limit`.
    std::optional<Item> popDue(double limit);
    std::optional<double> nextDue();
    bool empty();
    // Removes every item without running it and hands them back, so that what their work holds is
    // released by the caller, outside the queue's lock (a destructor may push again).
    std::vector<Item> takeAll();

private:
    std::mutex mutex_;
    std::multimap<std::pair<double, long>, Item> items_;
    long seq_ = 0;
};

}  // namespace vireloom
