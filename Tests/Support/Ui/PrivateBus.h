#pragma once
#include <QProcess>
#include <QString>
#include <string>

namespace vireloom::test {

// A private session bus for one test: its own dbus-daemon, ended with the test. Its address is read
// from the daemon as soon as it prints it, with a generous deadline.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Where the bus listens; empty when the daemon did not start or did not say.
    const QString& address() const { return address_; }
    // dbus-daemon is not installed (tests skip then).
    bool missing() const { return missing_; }
    // What the daemon wrote to its error output, for a failure message.
    std::string log();

private:
    QProcess daemon_;
    QString address_;
    bool missing_ = false;
};

}  // namespace vireloom::test
