/*
 * Checks that the Qt schedulers installed by installQtSchedulers run subscribed work off the GUI
 * thread and deliver its result back on the GUI thread, and that the main scheduler keeps its
 * delays and can cancel them; each test pumps the Qt event loop through spinUntil until the
 * awaited value appears.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "Framework/QtMainScheduler.h"
#include "Rx/Observable.h"
#include "Rx/SharedSchedulers.h"

using namespace vireloom;

namespace {
// Pumps the event loop in 10 ms slices until `done` holds or `timeoutMs` passes, then asks `done`
// once more, so a result that lands in the last slice still counts.
bool spinUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
}  // namespace

TEST(QtMainScheduler, BackgroundWorkIsObservedOnTheGuiThread) {
    installQtSchedulers();
    const auto& set = sharedSchedulers();
    QThread* gui = QThread::currentThread();
    QThread* workedOn = nullptr;
    QThread* deliveredOn = nullptr;
    Observable<int>::create([&](Emitter<int> e) {
        workedOn = QThread::currentThread();
        e.success(1);
        return Disposable();
    })
        .subscribeOn(set.background)
        .observeOn(set.main)
        .subscribe([&](const int&) { deliveredOn = QThread::currentThread(); });
    ASSERT_TRUE(spinUntil([&] { return deliveredOn != nullptr; }));
    EXPECT_NE(workedOn, gui);
    EXPECT_EQ(deliveredOn, gui);
}

TEST(QtMainScheduler, DelayedWorkRunsAfterItsDelayAndCanBeCancelled) {
    installQtSchedulers();
    auto main = sharedSchedulers().main;
    QElapsedTimer t;
    t.start();
    qint64 ranAfter = -1;
    bool cancelledRan = false;
    main->scheduleAfter(0.05, [&] { ranAfter = t.elapsed(); });
    main->scheduleAfter(0.01, [&] { cancelledRan = true; }).dispose();
    ASSERT_TRUE(spinUntil([&] { return ranAfter >= 0; }));
    // The 0.05 s job must not run early; 45 ms rather than 50 leaves slack for timer rounding.
    EXPECT_GE(ranAfter, 45);
    EXPECT_FALSE(cancelledRan);
}
