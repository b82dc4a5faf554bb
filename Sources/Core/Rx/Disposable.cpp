/*
 * Each Disposable has a shared state that holds a flag and pending actions behind a mutex;
 * disposing sets the flag once and runs the actions it took out. A DisposeBag holds Disposables
 * and disposes all of them when it is cleared or destroyed.
 */
#include "Disposable.h"

#include <mutex>

namespace vireloom {

struct Disposable::State {
    std::mutex mutex;
    bool disposed = false;
    std::vector<std::function<void()>> actions;
};

Disposable::Disposable() : state_(std::make_shared<State>()) {}

Disposable::Disposable(std::function<void()> action) : Disposable() {
    if (action) state_->actions.push_back(std::move(action));
}

void Disposable::dispose() const {
    std::vector<std::function<void()>> actions;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->disposed) return;
        state_->disposed = true;
        // The actions run after the lock is released, so one of them may add to or dispose this
        // same Disposable without deadlock; a second dispose returns early.
        actions.swap(state_->actions);
    }
    for (auto& a : actions) a();
}

bool Disposable::isDisposed() const {
    std::lock_guard lock(state_->mutex);
    return state_->disposed;
}

void Disposable::add(std::function<void()> action) const {
    if (!action) return;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->disposed) {
            state_->actions.push_back(std::move(action));
            return;
        }
    }
    action();
}

void Disposable::add(const Disposable& child) const {
    // Storing a copy of itself in its own actions would keep the state alive through its own list.
    if (child.state_ == state_) return;
    add([child] { child.dispose(); });
}

void Disposable::disposed(DisposeBag& bag) const { bag.insert(*this); }

struct DisposeBag::Impl {
    std::mutex mutex;
    std::vector<Disposable> items;
};

std::shared_ptr<DisposeBag::Impl> DisposeBag::makeImpl() { return std::make_shared<Impl>(); }

DisposeBag::~DisposeBag() { clear(); }

void DisposeBag::insert(const Disposable& d) {
    std::lock_guard lock(impl_->mutex);
    // Drop finished subscriptions so a long-lived bag does not grow without bound.
    std::erase_if(impl_->items, [](const Disposable& x) { return x.isDisposed(); });
    impl_->items.push_back(d);
}

void DisposeBag::clear() {
    std::vector<Disposable> items;
    {
        std::lock_guard lock(impl_->mutex);
        items.swap(impl_->items);
    }
    // Items are disposed outside the bag's lock; items inserted meanwhile stay until the next
    // clear.
    for (auto& d : items) d.dispose();
}

// May count items that are already disposed, because pruning happens only on insert.
std::size_t DisposeBag::size() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->items.size();
}

}  // namespace vireloom
