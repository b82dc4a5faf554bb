/*
 * Keeps pending work in a multimap keyed by (due time, insertion counter), so map order is run
 * order. Disposed items are dropped lazily as they reach the front.
 */
#include "TimedQueue.h"

namespace vireloom {

Disposable TimedQueue::push(double due, std::function<void()> work) {
    Disposable handle;
    std::lock_guard lock(mutex_);
    // Equal due times keep push order: two pushes at 5.0 get keys (5,0) and (5,1).
    items_.emplace(std::make_pair(due, seq_++), Item{due, std::move(work), handle});
    return handle;
}

std::optional<TimedQueue::Item> TimedQueue::popDue(double limit) {
    std::lock_guard lock(mutex_);
    while (!items_.empty()) {
        auto it = items_.begin();
        if (it->second.handle.isDisposed()) {
            items_.erase(it);
            continue;
        }
        if (it->first.first > limit) return std::nullopt;
        Item item = std::move(it->second);
        items_.erase(it);
        return item;
    }
    return std::nullopt;
}

std::optional<double> TimedQueue::nextDue() {
    std::lock_guard lock(mutex_);
    for (auto it = items_.begin(); it != items_.end();) {
        if (it->second.handle.isDisposed()) {
            it = items_.erase(it);
            continue;
        }
        return it->first.first;
    }
    return std::nullopt;
}

// Disposed items are returned too, since only the front is purged elsewhere.
std::vector<TimedQueue::Item> TimedQueue::takeAll() {
    std::vector<Item> out;
    std::lock_guard lock(mutex_);
    out.reserve(items_.size());
    for (auto& [key, item] : items_) out.push_back(std::move(item));
    items_.clear();
    return out;
}

// Ignores disposed items, because nextDue purges them first.
bool TimedQueue::empty() { return !nextDue().has_value(); }

}  // namespace vireloom
