#pragma once
#include <QByteArray>
#include <functional>

class QProcess;

namespace vireloom::test {

// How long a test waits for another process to start, say something or end: generous, since a loaded
// machine may hold a process back for seconds (the app shows its first screen in one to three seconds
// here: this is forty times that); the wait ends as soon as the event comes.
inline constexpr int kProcessDeadlineMs = 120000;

// Reads `process`'s standard output into `out` as it arrives until `done(out)` holds, the process
// ends or `ms` milliseconds have passed; whether `done(out)` holds.
bool readUntil(QProcess& process, QByteArray& out, const std::function<bool(const QByteArray&)>& done,
               int ms = kProcessDeadlineMs);

// Sends `signal` to `process` while it has a process of its own; one that has ended (or never started)
// has a pid of 0, which kill() would take as the whole process group, the test runner's included.
void signalProcess(const QProcess& process, int signal);

}  // namespace vireloom::test
