#pragma once
#include <QApplication>
#include <algorithm>
#include <chrono>

namespace vireloom::bench {

using Clock = std::chrono::steady_clock;

inline double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Measures how long the main thread spends on each event it delivers (outermost deliveries only).
class TimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    double longestMs = 0;
    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool done = QApplication::notify(receiver, event);
            --depth_;
            return done;
        }
        const auto start = Clock::now();
        const bool done = QApplication::notify(receiver, event);
        longestMs = std::max(longestMs, msBetween(start, Clock::now()));
        --depth_;
        return done;
    }

private:
    int depth_ = 0;
};

}  // namespace vireloom::bench
