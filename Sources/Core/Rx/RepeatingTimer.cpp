/*
 * Repeats a callback by scheduling one delayed task per tick. A shared Repeat holds the state, and
 * pending tasks see it only weakly. The returned Disposable holds it strongly and cancels it.
 */
#include "RepeatingTimer.h"

#include <memory>
#include <mutex>

#include "SharedSchedulers.h"

namespace vireloom {

namespace {
struct Repeat : std::enable_shared_from_this<Repeat> {
    SchedulerPtr scheduler;
    double interval = 1;
    std::function<void()> tick;
    std::mutex lock;
    Disposable pending;
    bool cancelled = false;

    void arm() {
        // Pending tasks hold only a weak reference, so a scheduled tick alone does not keep the
        // Repeat alive.
        std::weak_ptr<Repeat> weak = weak_from_this();
        Disposable next = scheduler->scheduleAfter(interval, [weak] {
            auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard g(self->lock);
                if (self->cancelled) return;
            }
            // Arming before tick keeps tick starts one interval apart, and lets a tick that
            // disposes the timer cancel the task just armed.
            self->arm();
            self->tick();
        });
        std::lock_guard g(lock);
        // Disposal may land between scheduleAfter and here; the cancelled check under the lock
        // catches it and cancels the new task instead of storing it.
        if (cancelled) next.dispose();
        else pending = next;
    }
};
}  // namespace

Disposable scheduleRepeating(const SchedulerPtr& scheduler, double interval, std::function<void()> tick) {
    auto r = std::make_shared<Repeat>();
    r->scheduler = scheduler;
    r->interval = interval;
    r->tick = std::move(tick);
    r->arm();
    return Disposable([r] {
        Disposable p;
        {
            std::lock_guard g(r->lock);
            r->cancelled = true;
            p = r->pending;
        }
        p.dispose();
    });
}

Disposable RepeatingTimer::scheduleOnMain(double interval, std::function<void()> work) {
    return scheduleRepeating(sharedSchedulers().main, interval, std::move(work));
}

}  // namespace vireloom
