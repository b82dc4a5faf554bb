#pragma once
#include <map>
#include <string>

class QEvent;
class QObject;

namespace vireloom::test {

// While one is alive, the UI test program (TimedApplication) times each event the main thread delivers
// in the thread's own CPU time, which other work on a loaded machine does not stretch. Only outermost
// deliveries count: an event sent while another is delivered is part of that one. Paint events are
// counted per receiver at any depth.
class MainThreadWatch {
public:
    MainThreadWatch();
    ~MainThreadWatch();
    MainThreadWatch(const MainThreadWatch&) = delete;
    MainThreadWatch& operator=(const MainThreadWatch&) = delete;

    double longestCpuMs() const { return longestCpuMs_; }
    // The longest event's type and receiver, for a failure message.
    const std::string& longestEvent() const { return longestEvent_; }
    int paintsOf(const QObject* receiver) const;

    // The watch alive, if any (the latest made).
    static MainThreadWatch* current();
    void countPaint(const QObject* receiver) { ++paints_[receiver]; }
    void recordEvent(double cpuMs, int type, const char* receiverClass);

private:
    MainThreadWatch* previous_;
    double longestCpuMs_ = 0;
    std::string longestEvent_;
    std::map<const QObject*, int> paints_;
};

}  // namespace vireloom::test
