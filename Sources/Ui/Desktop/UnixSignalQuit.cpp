/*
 * Sets up a socket pair so that SIGTERM or SIGINT, caught in onSignal, writes one byte, which a
 * QSocketNotifier on the other end reads inside the event loop before quitting the application.
 */
#include "UnixSignalQuit.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vireloom {

namespace {
int signalFds[2] = {-1, -1};

void onSignal(int) {
    char byte = 1;
    [[maybe_unused]] auto n = ::write(signalFds[0], &byte, 1);
}
}  // namespace

UnixSignalQuit::UnixSignalQuit(QObject* parent) : QObject(parent) {
    // If the pair cannot be made, no handlers are installed and both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalFds) != 0) return;
    notifier_ = new QSocketNotifier(signalFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [] {
        char byte;
        [[maybe_unused]] auto n = ::read(signalFds[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls cut off by the signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace vireloom
