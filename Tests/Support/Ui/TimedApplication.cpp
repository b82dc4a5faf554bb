/*
 * Overrides QApplication::notify to time outermost main-thread event deliveries in the thread's
 * CPU time and to count paint events per receiver, reporting both to the current MainThreadWatch.
 * depth_ tells outermost deliveries from nested ones.
 */
#include "Support/Ui/TimedApplication.h"

#include <QEvent>
#include <QThread>
#include <ctime>

#include "Support/Ui/MainThreadWatch.h"

namespace vireloom::test {

namespace {
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // A time of 2 s and 500000 ns gives 2000.5 ms.
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
}  // namespace

bool TimedApplication::notify(QObject* receiver, QEvent* event) {
    MainThreadWatch* watch = MainThreadWatch::current();
    // Without a watch, and on other threads, events pass through untouched, so depth_ is only ever
    // changed on the application's thread.
    if (!watch || QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
    const int type = event->type();
    if (type == QEvent::Paint) watch->countPaint(receiver);
    // A nested delivery is not timed on its own; its CPU time falls inside the enclosing
    // delivery's measurement.
    if (depth_ > 0) {
        ++depth_;
        const bool done = QApplication::notify(receiver, event);
        --depth_;
        return done;
    }
    // Named before delivery, which may delete the receiver.
    const char* receiverClass = receiver->metaObject()->className();
    ++depth_;
    const double start = threadCpuMs();
    const bool done = QApplication::notify(receiver, event);
    const double spent = threadCpuMs() - start;
    --depth_;
    // Delivery may end the watch or start another; recording only when the same watch is still
    // current keeps a stale pointer from being used.
    if (MainThreadWatch::current() == watch) watch->recordEvent(spent, type, receiverClass);
    return done;
}

}  // namespace vireloom::test
