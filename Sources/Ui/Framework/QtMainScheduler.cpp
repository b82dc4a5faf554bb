/*
 * Runs work on the Qt GUI thread by posting it to the application object, either at the event
 * loop's next turn or after a delay. Each call returns a handle, and work whose handle is disposed
 * before it runs is skipped.
 */
#include "QtMainScheduler.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <cmath>

#include "Rx/SharedSchedulers.h"

namespace vireloom {

Disposable QtMainScheduler::schedule(std::function<void()> work) {
    Disposable handle;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [handle, work = std::move(work)] {
            if (!handle.isDisposed()) work();
        },
        Qt::QueuedConnection);
    return handle;
}

Disposable QtMainScheduler::scheduleAfter(double seconds, std::function<void()> work) {
    // A zero or negative delay becomes a plain queued post.
    if (seconds <= 0) return schedule(std::move(work));
    Disposable handle;
    auto start = [handle, seconds, work = std::move(work)] {
        // Rounds to whole milliseconds: 0.0004 s becomes 0 ms, firing on the next loop pass.
        const int ms = static_cast<int>(std::lround(seconds * 1000.0));
        QTimer::singleShot(ms, Qt::PreciseTimer, QCoreApplication::instance(), [handle, work] {
            if (!handle.isDisposed()) work();
        });
    };
    // Timers belong to the GUI thread; start them there.
    if (isCurrentThread()) start();
    else QMetaObject::invokeMethod(QCoreApplication::instance(), start, Qt::QueuedConnection);
    return handle;
}

bool QtMainScheduler::isCurrentThread() const {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void installQtSchedulers() { setSharedSchedulers(makeSharedSchedulers(std::make_shared<QtMainScheduler>())); }

}  // namespace vireloom
