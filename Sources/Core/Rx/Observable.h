/*
 * Builds cold streams from producer functions: subscribe() makes a Sink that holds the callbacks,
 * runs the producer with an Emitter pointing at that sink, and ties the producer's Disposable to
 * the sink's lifetime. Each operator is a new producer that subscribes to the stream it was made
 * from and forwards through its own emitter, so a chain subscribes from the outermost operator
 * inward. The first error or completion stops a sink and disposes its lifetime, which ends the
 * upstream subscriptions too. Schedulers enter only through throttle, delay, subscribeOn and
 * observeOn.
 */
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "Disposable.h"
#include "Platform/AppError.h"
#include "Scheduler.h"

namespace vireloom {

template <class T>
class Observable;

namespace detail {

// One subscriber's end of a stream: drops everything after a terminal event or disposal.
template <class T>
struct Sink {
    std::function<void(const T&)> onNext;
    std::function<void(const AppError&)> onError;
    std::function<void()> onCompleted;
    Disposable lifetime;
    // Set by the first terminal event or by disposal; once it is set, nothing more reaches the
    // callbacks.
    std::atomic<bool> stopped{false};

    bool active() const { return !stopped.load() && !lifetime.isDisposed(); }
    void next(const T& v) {
        if (active() && onNext) onNext(v);
    }
    void error(const AppError& e) {
        // exchange lets the first terminal event win: a later error or completion sees true and is
        // dropped.
        if (stopped.exchange(true) || lifetime.isDisposed()) return;
        if (onError) onError(e);
        // Disposing after the callback ends the upstream subscription that subscribe() added to
        // this lifetime.
        lifetime.dispose();
    }
    void completed() {
        if (stopped.exchange(true) || lifetime.isDisposed()) return;
        if (onCompleted) onCompleted();
        lifetime.dispose();
    }
};

}  // namespace detail

// The producer's handle given to Observable::create.
template <class T>
class Emitter {
public:
    explicit Emitter(std::shared_ptr<detail::Sink<T>> sink) : sink_(std::move(sink)) {}
    void onNext(const T& v) const { sink_->next(v); }
    void onError(const AppError& e) const { sink_->error(e); }
    void onCompleted() const { sink_->completed(); }
    // One-shot request: one value, then completion.
    void success(const T& v) const {
        // If the value's callback disposed the subscription, the completion that follows is
        // dropped.
        sink_->next(v);
        sink_->completed();
    }
    bool isDisposed() const { return !sink_->active(); }
    // Runs when the subscription ends, however it ends.
    void setCancel(std::function<void()> f) const { sink_->lifetime.add(std::move(f)); }

private:
    std::shared_ptr<detail::Sink<T>> sink_;
};

// A cold stream: each subscription runs the producer anew.
template <class T>
class Observable {
public:
    using Producer = std::function<Disposable(Emitter<T>)>;

    // A default-constructed stream never emits and never ends, like never().
    Observable() : producer_(std::make_shared<Producer>([](Emitter<T>) { return Disposable(); })) {}

    static Observable create(Producer producer) { return Observable(std::make_shared<Producer>(std::move(producer))); }
    static Observable just(T v) {
        return create([v = std::move(v)](Emitter<T> e) {
            e.success(v);
            return Disposable();
        });
    }
    static Observable empty() {
        return create([](Emitter<T> e) {
            e.onCompleted();
            return Disposable();
        });
    }
    static Observable error(AppError err) {
        return create([err = std::move(err)](Emitter<T> e) {
            e.onError(err);
            return Disposable();
        });
    }
    static Observable never() {
        return create([](Emitter<T>) { return Disposable(); });
    }

    Disposable subscribe(std::function<void(const T&)> onNext,
                         std::function<void(const AppError&)> onError = {},
                         std::function<void()> onCompleted = {}) const {
        auto sink = std::make_shared<detail::Sink<T>>();
        sink->onNext = std::move(onNext);
        sink->onError = std::move(onError);
        sink->onCompleted = std::move(onCompleted);
        // A copy that shares state with the sink's own lifetime, so disposing the returned value
        // stops the sink.
        Disposable lifetime = sink->lifetime;
        // The sink's callbacks may hold objects that hold this disposable; release them at the end.
        lifetime.add([weak = std::weak_ptr(sink)] {
            if (auto s = weak.lock()) s->stopped = true;
        });
        // The sink lives as long as something can still emit to it (the producer's emitters), not
        // as long as its own subscription: a subscription nobody ends goes with its source instead
        // of keeping itself alive in a cycle.
        Disposable upstream = (*producer_)(Emitter<T>(sink));
        // If the producer already ended the stream, as just() does, the lifetime is already
        // disposed and this disposes upstream at once.
        lifetime.add(upstream);
        return lifetime;
    }

    // --- operators ---

    template <class F>
    auto map(F f) const -> Observable<std::decay_t<std::invoke_result_t<F, const T&>>> {
        using U = std::decay_t<std::invoke_result_t<F, const T&>>;
        auto src = *this;
        // Errors and completion pass through unchanged; only values are transformed.
        return Observable<U>::create([src, f](Emitter<U> e) {
            return src.subscribe([e, f](const T& v) { e.onNext(f(v)); }, [e](const AppError& err) { e.onError(err); },
                                 [e] { e.onCompleted(); });
        });
    }

    Observable filter(std::function<bool(const T&)> pred) const {
        auto src = *this;
        return create([src, pred](Emitter<T> e) {
            return src.subscribe(
                [e, pred](const T& v) {
                    if (pred(v)) e.onNext(v);
                },
                [e](const AppError& err) { e.onError(err); }, [e] { e.onCompleted(); });
        });
    }

    Observable take(int count) const {
        auto src = *this;
        return create([src, count](Emitter<T> e) {
            // A count of zero or less completes without subscribing to the source.
            if (count <= 0) {
                e.onCompleted();
                return Disposable();
            }
            auto left = std::make_shared<std::atomic<int>>(count);
            return src.subscribe(
                [e, left](const T& v) {
                    // fetch_sub returns the old count: with count 2, the first two values see 2
                    // and 1 and the second also completes; a third sees 0 and is dropped.
                    int n = left->fetch_sub(1);
                    if (n <= 0) return;
                    e.onNext(v);
                    if (n == 1) e.onCompleted();
                },
                [e](const AppError& err) { e.onError(err); }, [e] { e.onCompleted(); });
        });
    }

    Observable skip(int count) const {
        auto src = *this;
        return create([src, count](Emitter<T> e) {
            auto seen = std::make_shared<std::atomic<int>>(0);
            return src.subscribe(
                [e, seen, count](const T& v) {
                    // fetch_add returns the old count: with count 2, the first two values see 0
                    // and 1 and are dropped, and the third sees 2 and passes.
                    if (seen->fetch_add(1) >= count) e.onNext(v);
                },
                [e](const AppError& err) { e.onError(err); }, [e] { e.onCompleted(); });
        });
    }

    Observable distinctUntilChanged() const {
        auto src = *this;
        return create([src](Emitter<T> e) {
            // Each subscription remembers the last value it passed; T must have operator==.
            auto last = std::make_shared<std::optional<T>>();
            auto mutex = std::make_shared<std::mutex>();
            return src.subscribe(
                [e, last, mutex](const T& v) {
                    {
                        std::lock_guard lock(*mutex);
                        // Only consecutive repeats are dropped: 1, 1, 2, 1 passes 1, 2, 1.
                        if (last->has_value() && **last == v) return;
                        *last = v;
                    }
                    // Emitted outside the lock, so a subscriber's reaction does not run under it.
                    e.onNext(v);
                },
                [e](const AppError& err) { e.onError(err); }, [e] { e.onCompleted(); });
        });
    }

    // The first element passes at once; elements inside the window collapse into the latest,
    // which passes when the window ends and opens a new one.
    Observable throttle(double seconds, SchedulerPtr scheduler) const {
        auto src = *this;
        return create([src, seconds, scheduler](Emitter<T> e) {
            struct State {
                std::mutex mutex;
                bool windowOpen = false;
                std::optional<T> pending;
                bool completeAfterPending = false;
                Disposable timer;
            };
            auto st = std::make_shared<State>();
            // The opener is shared so that the timer closure can reach it only through a weak
            // pointer.
            auto openWindow = std::make_shared<std::function<void()>>();
            std::weak_ptr<std::function<void()>> weakOpen = openWindow;
            *openWindow = [st, e, seconds, scheduler, weakOpen] {
                // Both callers hold st->mutex here; windowOpen and timer are written without any
                // locking of their own.
                st->windowOpen = true;
                st->timer = scheduler->scheduleAfter(seconds, [st, e, weakOpen] {
                    std::optional<T> out;
                    bool complete = false;
                    {
                        std::lock_guard lock(st->mutex);
                        // The window ends; taking pending out empties it, so that element leaves
                        // only once.
                        st->windowOpen = false;
                        out.swap(st->pending);
                        complete = st->completeAfterPending;
                    }
                    // A pending element opens the next window before it leaves, which spaces
                    // emissions by seconds: with 1 second and values at 0, 0.3 and 0.6, the first
                    // leaves at 0, the third leaves at 1.0 and a new window runs to 2.0. With
                    // nothing pending, the window just closes and the next value passes at once.
                    if (out) {
                        std::lock_guard lock(st->mutex);
                        if (auto open = weakOpen.lock()) (*open)();
                    }
                    if (out) e.onNext(*out);
                    // A completion that arrived while an element was pending leaves after that
                    // element.
                    if (complete) e.onCompleted();
                });
            };
            Disposable d = src.subscribe(
                [st, e, openWindow](const T& v) {
                    bool emitNow = false;
                    {
                        std::lock_guard lock(st->mutex);
                        // Outside a window, the value passes at once and opens one; inside a
                        // window, it replaces any earlier pending value.
                        if (!st->windowOpen) {
                            emitNow = true;
                            (*openWindow)();
                        } else {
                            st->pending = v;
                        }
                    }
                    if (emitNow) e.onNext(v);
                },
                [e](const AppError& err) { e.onError(err); },
                [st, e] {
                    {
                        std::lock_guard lock(st->mutex);
                        // Completion waits for the timer while an element is still pending.
                        if (st->pending) {
                            st->completeAfterPending = true;
                            return;
                        }
                    }
                    e.onCompleted();
                });
            // Not tied to the source's own end: a pending element still leaves after completion.
            Disposable result;
            result.add(d);
            // The window opener lives with the source's subscription (which can still open a
            // window); holding it here too would tie the subscriber to itself in a cycle.
            result.add([st] { st->timer.dispose(); });
            return result;
        });
    }

    // Shifts values and completion later by `seconds`; errors pass at once.
    Observable delay(double seconds, SchedulerPtr scheduler) const {
        auto src = *this;
        return create([src, seconds, scheduler](Emitter<T> e) {
            // One Disposable collects every outstanding timer, so disposing the result cancels all
            // values still waiting.
            auto timers = std::make_shared<Disposable>();
            Disposable d = src.subscribe(
                [e, seconds, scheduler, timers](const T& v) {
                    // Each value gets its own timer; an error disposes the subscription, which
                    // cancels the values still waiting.
                    timers->add(scheduler->scheduleAfter(seconds, [e, v] { e.onNext(v); }));
                },
                [e](const AppError& err) { e.onError(err); },
                [e, seconds, scheduler, timers] {
                    timers->add(scheduler->scheduleAfter(seconds, [e] { e.onCompleted(); }));
                });
            Disposable result;
            result.add(d);
            result.add(*timers);
            return result;
        });
    }

    Observable subscribeOn(SchedulerPtr scheduler) const {
        auto src = *this;
        return create([src, scheduler](Emitter<T> e) {
            Disposable result;
            // Subscribing to the source happens in work run by the scheduler, not on the calling
            // thread.
            result.add(scheduler->schedule([src, e, result] {
                // If the result was disposed before the work ran, the source is never subscribed.
                if (result.isDisposed()) return;
                // Added to result so that disposing it also ends the source subscription; if
                // result was disposed meanwhile, add disposes it at once.
                result.add(src.subscribe([e](const T& v) { e.onNext(v); },
                                         [e](const AppError& err) { e.onError(err); }, [e] { e.onCompleted(); }));
            }));
            return result;
        });
    }

    // Every event is delivered on `scheduler`, in order.
    Observable observeOn(SchedulerPtr scheduler) const {
        auto src = *this;
        return create([src, scheduler](Emitter<T> e) {
            // Every event, terminal ones included, is handed to scheduleObserved instead of being
            // called directly.
            return src.subscribe(
                [e, scheduler](const T& v) { scheduler->scheduleObserved([e, v] { e.onNext(v); }); },
                [e, scheduler](const AppError& err) { scheduler->scheduleObserved([e, err] { e.onError(err); }); },
                [e, scheduler] { scheduler->scheduleObserved([e] { e.onCompleted(); }); });
        });
    }

    // Runs `f` on each value before passing it on.
    Observable doOnNext(std::function<void(const T&)> f) const {
        // Built on map, so each value is copied through and errors and completion pass unchanged.
        return map([f](const T& v) {
            f(v);
            return v;
        });
    }

private:
    explicit Observable(std::shared_ptr<Producer> p) : producer_(std::move(p)) {}
    std::shared_ptr<Producer> producer_;
};

// The value of a stream that carries no data, such as a tap.
struct Unit {
    // All Units compare equal, so distinctUntilChanged on a Unit stream passes only the first one.
    bool operator==(const Unit&) const = default;
};

}  // namespace vireloom
