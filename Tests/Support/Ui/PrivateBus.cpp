/*
 * Starts a private dbus-daemon when constructed and reads the first line it prints as the bus
 * address. The destructor terminates the daemon if it is still running.
 */
#include "PrivateBus.h"

#include "ProcessOutput.h"

namespace vireloom::test {

PrivateBus::PrivateBus() {
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
    if (!daemon_.waitForStarted(kProcessDeadlineMs)) {
        // Only a failure to start counts as missing; a daemon that starts late or crashes leaves
        // missing_ false and the address empty.
        missing_ = daemon_.error() == QProcess::FailedToStart;
        return;
    }
    QByteArray out;
    // With --print-address=1 the daemon writes the address to standard output, and only the text
    // before the first newline is kept, trimmed.
    if (readUntil(daemon_, out, [](const QByteArray& o) { return o.contains('\n'); }))
        address_ = QString::fromUtf8(out.left(out.indexOf('\n'))).trimmed();
}

PrivateBus::~PrivateBus() {
    // A daemon that never started or has already exited needs no ending.
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    daemon_.waitForFinished(kProcessDeadlineMs);
}

std::string PrivateBus::log() { return daemon_.readAllStandardError().toStdString(); }

}  // namespace vireloom::test
