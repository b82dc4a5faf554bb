/*
 * Small QProcess helpers: one reads standard output until a predicate holds, and the other sends a
 * POSIX signal only to a live process.
 */
#include "ProcessOutput.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <algorithm>
#include <csignal>

namespace vireloom::test {

bool readUntil(QProcess& process, QByteArray& out, const std::function<bool(const QByteArray&)>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    // Output already buffered is taken first, so a predicate that already holds returns without
    // waiting.
    out += process.readAllStandardOutput();
    while (!done(out) && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        // Returns as soon as output arrives or the process ends.
        process.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        out += process.readAllStandardOutput();
    }
    // A last read catches output that arrived between the final wait and the process ending.
    out += process.readAllStandardOutput();
    return done(out);
}

void signalProcess(const QProcess& process, int signal) {
    if (const auto pid = static_cast<pid_t>(process.processId()); pid > 0) ::kill(pid, signal);
}

}  // namespace vireloom::test
