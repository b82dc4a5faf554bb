/*
 * Relays and the subject keep their subscribers' emitters in a shared Hub and call them directly
 * on the thread that accepts. Each asObservable() stream registers the subscriber's emitter when
 * subscribed and returns a Disposable that removes it by id; that Disposable holds the state only
 * weakly, so an outstanding subscription does not keep a relay alive. BehaviorRelay adds a current
 * value, and PublishSubject adds a one-time end that is replayed to later subscribers.
 */
#pragma once
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "Observable.h"

namespace vireloom {

namespace detail {

// Subscriber list shared by relays and subjects. Delivery happens on the accepting thread;
// one recursive lock keeps deliveries in order and lets a subscriber accept again re-entrantly.
template <class T>
struct Hub {
    std::recursive_mutex emitLock;
    // Guards only the vector, and only briefly; remove never takes emitLock.
    std::mutex listLock;
    std::vector<std::pair<long, Emitter<T>>> subscribers;
    long nextId = 0;

    long add(const Emitter<T>& e) {
        std::lock_guard lock(listLock);
        subscribers.emplace_back(nextId, e);
        // Ids are never reused, so remove(id) drops only the one subscriber it was issued for.
        return nextId++;
    }
    void remove(long id) {
        std::lock_guard lock(listLock);
        std::erase_if(subscribers, [id](const auto& p) { return p.first == id; });
    }
    // Deliveries iterate a copy, so subscribers added or removed during a delivery do not change
    // the delivery in progress.
    std::vector<Emitter<T>> snapshot() {
        std::lock_guard lock(listLock);
        std::vector<Emitter<T>> out;
        for (auto& p : subscribers) out.push_back(p.second);
        return out;
    }
};

}  // namespace detail

// Holds a value; a subscriber gets the current value first, then every accepted one (equal or not).
template <class T>
class BehaviorRelay {
public:
    explicit BehaviorRelay(T initial) : state_(std::make_shared<State>(std::move(initial))) {}

    void accept(const T& v) const {
        // Storing and delivering under emitLock makes every subscriber see values in the order
        // they were accepted.
        std::lock_guard emit(state_->hub.emitLock);
        {
            std::lock_guard lock(state_->valueLock);
            state_->value = v;
        }
        for (auto& e : state_->hub.snapshot()) e.onNext(v);
    }
    T value() const {
        std::lock_guard lock(state_->valueLock);
        return state_->value;
    }
    Observable<T> asObservable() const {
        auto st = state_;
        return Observable<T>::create([st](Emitter<T> e) {
            // Holding emitLock while registering and reading the value means no accept can fall
            // between them: the subscriber gets the current value and then each later one, none
            // missed or repeated.
            std::lock_guard emit(st->hub.emitLock);
            long id = st->hub.add(e);
            T current = [&] {
                std::lock_guard lock(st->valueLock);
                return st->value;
            }();
            e.onNext(current);
            std::weak_ptr<State> weak = st;
            // Held weakly so the relay's state can go while subscriptions remain; removal then
            // does nothing.
            return Disposable([weak, id] {
                if (auto s = weak.lock()) s->hub.remove(id);
            });
        });
    }
    Disposable subscribe(std::function<void(const T&)> onNext) const { return asObservable().subscribe(std::move(onNext)); }

private:
    struct State {
        explicit State(T v) : value(std::move(v)) {}
        mutable std::mutex valueLock;
        T value;
        detail::Hub<T> hub;
    };
    std::shared_ptr<State> state_;
};

// Passes on what is accepted to the subscribers present at that moment; never ends.
template <class T>
class PublishRelay {
public:
    PublishRelay() : hub_(std::make_shared<detail::Hub<T>>()) {}
    void accept(const T& v) const {
        std::lock_guard emit(hub_->emitLock);
        for (auto& e : hub_->snapshot()) e.onNext(v);
    }
    Observable<T> asObservable() const {
        auto hub = hub_;
        return Observable<T>::create([hub](Emitter<T> e) {
            // A subscriber gets only values accepted after it is added; nothing is replayed.
            long id = hub->add(e);
            std::weak_ptr<detail::Hub<T>> weak = hub;
            return Disposable([weak, id] {
                if (auto h = weak.lock()) h->remove(id);
            });
        });
    }
    Disposable subscribe(std::function<void(const T&)> onNext) const { return asObservable().subscribe(std::move(onNext)); }

private:
    std::shared_ptr<detail::Hub<T>> hub_;
};

// Like the publish relay, but can end with an error or completion; late subscribers get the end.
template <class T>
class PublishSubject {
public:
    PublishSubject() : state_(std::make_shared<State>()) {}
    void onNext(const T& v) const {
        std::lock_guard emit(state_->hub.emitLock);
        // Values sent after the end are dropped.
        if (state_->ended) return;
        for (auto& e : state_->hub.snapshot()) e.onNext(v);
    }
    void onError(const AppError& err) const { finish(err); }
    void onCompleted() const { finish(std::nullopt); }
    Observable<T> asObservable() const {
        auto st = state_;
        return Observable<T>::create([st](Emitter<T> e) {
            std::lock_guard emit(st->hub.emitLock);
            // A late subscriber receives the stored error or completion at once and is never added
            // to the hub.
            if (st->ended) {
                if (st->error) e.onError(*st->error);
                else e.onCompleted();
                return Disposable();
            }
            long id = st->hub.add(e);
            std::weak_ptr<State> weak = st;
            return Disposable([weak, id] {
                if (auto s = weak.lock()) s->hub.remove(id);
            });
        });
    }

private:
    struct State {
        detail::Hub<T> hub;
        bool ended = false;
        std::optional<AppError> error;
    };
    void finish(std::optional<AppError> err) const {
        std::lock_guard emit(state_->hub.emitLock);
        // Only the first error or completion counts; later ones return here.
        if (state_->ended) return;
        state_->ended = true;
        // Stored before delivery, so subscribers that arrive afterwards get the same end.
        state_->error = err;
        for (auto& e : state_->hub.snapshot()) {
            if (err) e.onError(*err);
            else e.onCompleted();
        }
    }
    std::shared_ptr<State> state_;
};

}  // namespace vireloom
