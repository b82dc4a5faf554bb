#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "SharedInstanceRegistry.h"

namespace vireloom {

// The one process-wide instance behind a `shared()` function: made on first use, then kept. Keep it
// in a function-local `static SharedInstance<T>& x = *new SharedInstance<T>(...)`, so it is never
// destroyed at exit (worker threads may still reach it while the process ends). Tests take it out
// through SharedInstanceRegistry, and the next use makes a new one.
template <class T>
class SharedInstance {
public:
    using Factory = std::function<std::shared_ptr<T>()>;

    SharedInstance() : make_([] { return std::make_shared<T>(); }) {}
    explicit SharedInstance(Factory make) : make_(std::move(make)) {}
    SharedInstance(const SharedInstance&) = delete;
    SharedInstance& operator=(const SharedInstance&) = delete;

    std::shared_ptr<T> get() {
        std::lock_guard lock(mutex_);
        if (!instance_) {
            instance_ = make_();
            SharedInstanceRegistry::made([this] { return std::shared_ptr<void>(take()); });
        }
        return instance_;
    }

    T& operator*() { return *get(); }

    // Installs `instance` in place of the current one (nullptr: the next use makes one again). The
    // previous one lives on with whoever holds it.
    void set(std::shared_ptr<T> instance) {
        std::lock_guard lock(mutex_);
        instance_ = std::move(instance);
        if (instance_) SharedInstanceRegistry::made([this] { return std::shared_ptr<void>(take()); });
    }

    // Takes the instance out: the next use makes a new one.
    std::shared_ptr<T> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(instance_, nullptr);
    }

private:
    Factory make_;
    std::mutex mutex_;
    std::shared_ptr<T> instance_;
};

}  // namespace vireloom
