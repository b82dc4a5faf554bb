/*
 * Watches form a stack: the file-level pointer holds the newest, and each watch keeps the one
 * before it in previous_. Each watch keeps only the single longest event it is given and a paint
 * count per receiver.
 */
#include "Support/Ui/MainThreadWatch.h"

namespace vireloom::test {

namespace {
MainThreadWatch* watching = nullptr;
}

// Construction pushes and destruction pops, so watches must end in the reverse order they were
// made, or the stack points at a dead one.
MainThreadWatch::MainThreadWatch() : previous_(watching) { watching = this; }

MainThreadWatch::~MainThreadWatch() { watching = previous_; }

MainThreadWatch* MainThreadWatch::current() { return watching; }

int MainThreadWatch::paintsOf(const QObject* receiver) const {
    const auto found = paints_.find(receiver);
    return found == paints_.end() ? 0 : found->second;
}

void MainThreadWatch::recordEvent(double cpuMs, int type, const char* receiverClass) {
    // A tie keeps the earlier event, and events of zero CPU time or less are never recorded, so
    // longestEvent_ stays empty until something takes time.
    if (cpuMs <= longestCpuMs_) return;
    longestCpuMs_ = cpuMs;
    longestEvent_ = "event " + std::to_string(type) + " to a " + receiverClass;
}

}  // namespace vireloom::test
