#pragma once
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vireloom::bench {

using Clock = std::chrono::steady_clock;

inline double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The CPU time the calling thread has used, in milliseconds.
inline double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs the main loop until `done` holds or `seconds` have passed; whether it holds.
inline bool runUntil(const std::function<bool()>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && Clock::now() < end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Measures how long the main thread spends on each event it delivers (outermost deliveries only):
// by the wall clock, and in the main thread's own CPU time, which a busy machine's other work
// does not stretch.
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    double longestMs = 0;
    double longestCpuMs = 0;
    std::string longestWhat;  // the receiver's class and the event's type of the longest one
    Clock::time_point longestStart, longestEnd;  // when the longest one (by the wall clock) began and ended
    double busyMs = 0;  // all outermost deliveries together
    double busyCpuMs = 0;  // the same in the main thread's CPU time
    int paints = 0;  // paint events delivered, at any depth
    int overFrame = 0;  // outermost deliveries that took over a frame (16 ms) of CPU time
    // While set, takes the main thread's CPU time of each outermost delivery that painted: a frame's.
    std::vector<double>* frameCpuMs = nullptr;
    // When the outermost delivery in which the first paint event came had ended: the first frame drawn.
    std::optional<Clock::time_point> firstFrameDone;
    double firstFrameCpuMs = 0;  // the main thread's CPU time at that moment
    bool notify(QObject* receiver, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        if (depth_++ > 0) {
            const bool done = QApplication::notify(receiver, event);
            --depth_;
            return done;
        }
        // Read before the delivery, which may delete both.
        const char* receiverClass = receiver->metaObject()->className();
        const int type = event->type();
        const auto start = Clock::now();
        const double cpu = threadCpuMs();
        const int paintsBefore = paints;
        const bool done = QApplication::notify(receiver, event);
        if (!firstFrameDone && paints > paintsBefore) {
            firstFrameDone = Clock::now();
            firstFrameCpuMs = threadCpuMs();
        }
        if (frameCpuMs && paints > paintsBefore) frameCpuMs->push_back(threadCpuMs() - cpu);
        note(start, cpu, [&] {
            return std::string(receiverClass) + " event " + std::to_string(type);
        });
        --depth_;
        return done;
    }
    // Main-thread work outside the event loop (the launch before it runs), timed as one event.
    void measure(const char* what, const std::function<void()>& work) {
        const auto start = Clock::now();
        const double cpu = threadCpuMs();
        work();
        note(start, cpu, [&] { return std::string(what); });
    }
    void resetLongest() {
        longestMs = longestCpuMs = 0;
        overFrame = 0;
        longestWhat.clear();
    }

private:
    void note(Clock::time_point start, double cpu, const std::function<std::string()>& what) {
        const double spent = msBetween(start, Clock::now());
        busyMs += spent;
        if (spent > longestMs) {
            longestMs = spent;
            longestWhat = what();
            longestStart = start;
            longestEnd = Clock::now();
        }
        const double spentCpu = threadCpuMs() - cpu;
        busyCpuMs += spentCpu;
        if (spentCpu > 16) ++overFrame;
        longestCpuMs = std::max(longestCpuMs, spentCpu);
    }

    int depth_ = 0;
};

}  // namespace vireloom::bench
