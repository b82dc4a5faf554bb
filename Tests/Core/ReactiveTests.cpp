/*
 * Tests the reactive layer: throttle, relays, streams made with create, chained operators, delay,
 * dispose bags and the shared schedulers. Timing tests use a TestEnvironment whose virtual clock
 * moves only when advanced, so the expected times are exact. The scheduler tests run real worker
 * threads and use runUntil to pump the main queue until the results arrive.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

#include "Rx/Observable.h"
#include "Rx/Relays.h"
#include "Rx/RunLoopScheduler.h"
#include "Rx/SharedSchedulers.h"
#include "Support/Core/TestEnvironment.h"
#include "ViewModels/RxObject.h"

using namespace vireloom;

namespace {

// Times (ms of virtual time) at which a throttled tap stream acts, for taps at the given times.
std::vector<std::pair<int, int>> throttledActions(const std::vector<int>& tapTimesMs) {
    // Each call owns a fresh environment and relay, so runs never share a clock or a throttle
    // window.
    test::TestEnvironment env;
    PublishRelay<int> taps;
    std::vector<std::pair<int, int>> acted;  // (time ms, tap index)
    auto sub = taps.asObservable().throttle(0.3, env.scheduler).subscribe([&](const int& tap) {
        // Elapsed seconds are rounded to whole milliseconds, so a tap placed at t/1000 seconds,
        // which is inexact in binary, still reads back as exactly t.
        acted.emplace_back(static_cast<int>(std::lround(env.scheduler->elapsed() * 1000)), tap);
    });
    int index = 0;
    for (int t : tapTimesMs) {
        env.scheduler->advanceTo(1'700'000'000.0 + t / 1000.0);
        taps.accept(index++);
    }
    // Two more seconds let a value still held in a window come out.
    env.advance(2);
    return acted;
}

}  // namespace

// With a 0.3 s window the first tap acts at once and the latest tap inside the window acts at its
// end: for taps at 0 and 100 ms, tap 1 acts at 300; a third tap at 200 replaces it; a tap at 400
// falls outside and acts immediately.
TEST(Throttle, LatestTapInsideTheWindowActsWhenTheWindowEnds) {
    EXPECT_EQ(throttledActions({0, 100}), (std::vector<std::pair<int, int>>{{0, 0}, {300, 1}}));
    EXPECT_EQ(throttledActions({0, 100, 200}), (std::vector<std::pair<int, int>>{{0, 0}, {300, 2}}));
    EXPECT_EQ(throttledActions({0, 400}), (std::vector<std::pair<int, int>>{{0, 0}, {400, 1}}));
    // A tap acting late opens a new window of its own.
    EXPECT_EQ(throttledActions({0, 100, 350}), (std::vector<std::pair<int, int>>{{0, 0}, {300, 1}, {600, 2}}));
}

// Subscribing replays the current 5, an accepted 5 is still delivered even though it is unchanged,
// and after dispose the 7 is not seen.
TEST(BehaviorRelay, SubscriberGetsCurrentValueFirstThenEveryAcceptIncludingEqualOnes) {
    BehaviorRelay<int> relay(5);
    std::vector<int> seen;
    auto d = relay.subscribe([&](const int& v) { seen.push_back(v); });
    EXPECT_EQ(seen, std::vector<int>{5});
    relay.accept(5);
    relay.accept(6);
    EXPECT_EQ(seen, (std::vector<int>{5, 5, 6}));
    EXPECT_EQ(relay.value(), 6);
    d.dispose();
    relay.accept(7);
    EXPECT_EQ(seen.size(), 3u);
}

// After the first onCompleted the emitter ignores a second completion and any later value; success
// sends one value and then completes; an error stream ends without completing.
TEST(RequestStream, CompletesEmptyOrWithOneValueOrWithAnError) {
    struct Outcome {
        int values = 0, completions = 0, errors = 0;
    };
    auto run = [](Observable<int> stream) {
        Outcome o;
        stream.subscribe([&](const int&) { ++o.values; }, [&](const AppError&) { ++o.errors; },
                         [&] { ++o.completions; });
        return o;
    };
    auto empty = run(Observable<int>::create([](Emitter<int> e) {
        e.onCompleted();
        e.onCompleted();
        e.onNext(1);  // ignored after the end
        return Disposable();
    }));
    EXPECT_EQ(empty.values, 0);
    EXPECT_EQ(empty.completions, 1);
    auto one = run(Observable<int>::create([](Emitter<int> e) {
        e.success(3);
        return Disposable();
    }));
    EXPECT_EQ(one.values, 1);
    EXPECT_EQ(one.completions, 1);
    auto failed = run(Observable<int>::error({"", -1, "x"}));
    EXPECT_EQ(failed.errors, 1);
    EXPECT_EQ(failed.completions, 0);
}

// Trace: skip drops 9, filter drops 0, and distinctUntilChanged drops the repeated 1 and 2.
// Because 0 is filtered before the distinct step, the last 1 follows 2 and passes. take(3) then
// completes the stream, so 5 is never delivered.
TEST(Operators, MapFilterTakeSkipDistinct) {
    PublishRelay<int> source;
    std::vector<std::string> out;
    bool completed = false;
    auto d = source.asObservable()
                 .skip(1)
                 .filter([](const int& v) { return v != 0; })
                 .distinctUntilChanged()
                 .map([](const int& v) { return std::to_string(v); })
                 .take(3)
                 .subscribe([&](const std::string& s) { out.push_back(s); }, {}, [&] { completed = true; });
    for (int v : {9, 1, 1, 0, 2, 2, 1, 5}) source.accept(v);
    EXPECT_EQ(out, (std::vector<std::string>{"1", "2", "1"}));
    EXPECT_TRUE(completed);
}

// Both the value and the completion wait the full 1.5 s, with nothing at 1.4; the error below
// arrives without any advance.
TEST(Operators, DelayShiftsValuesAndCompletionButNotErrors) {
    test::TestEnvironment env;
    std::vector<double> at;
    bool completed = false;
    Observable<int>::just(1).delay(1.5, env.scheduler).subscribe(
        [&](const int&) { at.push_back(env.scheduler->elapsed()); }, {}, [&] { completed = true; });
    env.advance(1.4);
    EXPECT_TRUE(at.empty());
    env.advance(0.1);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_DOUBLE_EQ(at[0], 1.5);
    EXPECT_TRUE(completed);

    bool failed = false;
    Observable<int>::error({"d", 1, ""}).delay(5, env.scheduler).subscribe({}, [&](const AppError&) { failed = true; });
    EXPECT_TRUE(failed);
}

// Disposing before the 1 s deadline drops the scheduled value, so advancing past the deadline
// delivers nothing.
TEST(Operators, DisposingADelayedStreamCancelsPendingValues) {
    test::TestEnvironment env;
    int values = 0;
    auto d = Observable<int>::just(1).delay(1, env.scheduler).subscribe([&](const int&) { ++values; });
    d.dispose();
    env.advance(2);
    EXPECT_EQ(values, 0);
}

// seen counts the replayed 0 and the accepted 1; the dispose bag ends the subscription when owner
// leaves its scope, so 2 is not delivered.
TEST(DisposeBag, EndsItsSubscriptionsWhenItsOwnerDies) {
    BehaviorRelay<int> relay(0);
    int seen = 0;
    {
        RxObject owner;
        relay.subscribe([&](const int&) { ++seen; }).disposed(owner.disposeBag());
        relay.accept(1);
    }
    relay.accept(2);
    EXPECT_EQ(seen, 2);
}

// Twenty jobs each sleep 1 ms to give overlap a chance. The test expects at most one job running
// at a time, all of them on one worker thread other than main, and every result delivered on main.
TEST(Schedulers, BackgroundRunsOffMainOneAtATimeAndResultsArriveOnMain) {
    test::TestEnvironment env;
    const auto& set = sharedSchedulers();
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> running{0}, maxRunning{0};
    std::set<std::thread::id> workerThreads;
    std::mutex m;
    std::vector<std::thread::id> deliveredOn;
    const int count = 20;
    for (int i = 0; i < count; ++i) {
        Observable<int>::create([&](Emitter<int> e) {
            int now = ++running;
            maxRunning = std::max(maxRunning.load(), now);
            {
                std::lock_guard lock(m);
                workerThreads.insert(std::this_thread::get_id());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --running;
            e.success(1);
            return Disposable();
        })
            .subscribeOn(set.background)
            .observeOn(set.main)
            .subscribe([&](const int&) { deliveredOn.push_back(std::this_thread::get_id()); });
    }
    ASSERT_TRUE(env.runUntil([&] { return deliveredOn.size() == count; }));
    EXPECT_EQ(maxRunning.load(), 1);
    EXPECT_EQ(workerThreads.size(), 1u);
    EXPECT_EQ(workerThreads.count(mainThread), 0u);
    for (auto id : deliveredOn) EXPECT_EQ(id, mainThread);
}

TEST(Schedulers, PlainRunLoopDeliversBackgroundResultsOnItsThread) {
    // A bare RunLoopScheduler stands in for main; runUntil pumps it on this thread, which is where
    // the result must arrive, while the work itself runs elsewhere.
    auto loop = std::make_shared<RunLoopScheduler>();
    auto set = makeSharedSchedulers(loop);
    std::thread::id workedOn, deliveredOn;
    bool done = false;
    Observable<int>::create([&](Emitter<int> e) {
        workedOn = std::this_thread::get_id();
        e.success(1);
        return Disposable();
    })
        .subscribeOn(set.background)
        .observeOn(set.main)
        .subscribe([&](const int&) {
            deliveredOn = std::this_thread::get_id();
            done = true;
        });
    ASSERT_TRUE(loop->runUntil([&] { return done; }));
    EXPECT_NE(workedOn, std::this_thread::get_id());
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST(Schedulers, BackgroundDelaysFollowVirtualTime) {
    test::TestEnvironment env;
    std::atomic<bool> ran{false};
    // Delayed background work follows the virtual clock: at 1.4 s nothing has run even after the
    // queues are drained. At 1.5 s the work is handed on and runs on a real thread, hence the
    // wait.
    sharedSchedulers().background->scheduleAfter(1.5, [&] { ran = true; });
    env.advance(1.4);
    env.drainQueues();  // had it been handed to the queue, it would have run by now
    EXPECT_FALSE(ran);
    env.advance(0.1);
    ASSERT_TRUE(env.runUntil([&] { return ran.load(); }));
}
