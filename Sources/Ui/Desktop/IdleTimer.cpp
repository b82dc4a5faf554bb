/*
 * Keeps the screen from blanking while the idle timer is disabled, by asking the session's
 * screensaver service over D-Bus to inhibit and later releasing the cookie it returns.
 * setIdleTimerDisabled records the wish; inhibit sends one asynchronous call at a time, and its
 * reply checks the flag again, releasing at once if the timer was turned back on meanwhile. Tests
 * may set another connection in place of the session bus.
 */
#include "IdleTimer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "AppValues.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

namespace {
const char* kService = "org.freedesktop.ScreenSaver";
const char* kPath = "/org/freedesktop/ScreenSaver";
const char* kInterface = "org.freedesktop.ScreenSaver";

// `bus` when it is connected and the screensaver service is on it.
std::optional<QDBusConnection> screenSaverBus(QDBusConnection bus) {
    if (!bus.isConnected() || !bus.interface()) return std::nullopt;
    if (!bus.interface()->isServiceRegistered(kService).value()) return std::nullopt;
    return bus;
}
}  // namespace

void IdleTimer::setConnection(const QDBusConnection& connection) { connection_ = connection; }

QDBusConnection IdleTimer::bus() const { return connection_ ? *connection_ : QDBusConnection::sessionBus(); }

IdleTimer& IdleTimer::shared() {
    static auto& instance = *new SharedInstance<IdleTimer>([] { return std::shared_ptr<IdleTimer>(new IdleTimer()); });
    return *instance;
}

void IdleTimer::setIdleTimerDisabled(bool disabled) {
    if (disabled == disabled_) return;
    disabled_ = disabled;
    if (requestPending_) return;  // the reply looks at the flag again
    if (disabled_) inhibit();
    else release();
}

void IdleTimer::inhibit() {
    // An inhibit already held is not asked for twice; without the service on the bus nothing is
    // inhibited and no cookie is kept.
    if (cookie_) return;
    auto saver = screenSaverBus(bus());
    if (!saver) return;
    auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
    call << QString::fromStdString(AppValues::appDisplayName()) << QString("Reading");
    requestPending_ = true;
    auto* watcher = new QDBusPendingCallWatcher(saver->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        QDBusPendingReply<quint32> reply = *w;
        w->deleteLater();
        requestPending_ = false;
        if (!reply.isError()) cookie_ = reply.value();
        // The switch may have been turned back on while the bus answered.
        if (!disabled_) release();
        emit busReplyReceived();
    });
}

void IdleTimer::release() {
    if (!cookie_) return;
    const quint32 cookie = *cookie_;
    // The cookie is dropped before the call is sent, so a release with no service on the bus, or
    // one whose reply fails, still leaves the timer free to inhibit again.
    cookie_.reset();
    auto saver = screenSaverBus(bus());
    if (!saver) return;
    auto call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
    call << cookie;
    auto* watcher = new QDBusPendingCallWatcher(saver->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        emit busReplyReceived();
    });
}

}  // namespace vireloom
