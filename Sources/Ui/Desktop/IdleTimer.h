#pragma once
#include <QDBusConnection>
#include <QObject>
#include <optional>

namespace vireloom {

// The idle-timer switch: while disabled, the desktop's screensaver is inhibited over the session
// bus (org.freedesktop.ScreenSaver) when such a service runs; otherwise only the flag is kept.
class IdleTimer : public QObject {
    Q_OBJECT
public:
    static IdleTimer& shared();

    bool isIdleTimerDisabled() const { return disabled_; }
    void setIdleTimerDisabled(bool disabled);

    // Talks to the screensaver on another bus connection than the session bus (tests use a
    // private bus, or none).
    void setConnection(const QDBusConnection& connection);

    // The inhibition the screensaver granted, while one is held.
    std::optional<quint32> inhibitCookie() const { return cookie_; }

signals:
    // The screensaver answered an inhibit or release (tests wait for it).
    void busReplyReceived();

private:
    IdleTimer() = default;
    void inhibit();
    void release();
    QDBusConnection bus() const;

    bool disabled_ = false;
    bool requestPending_ = false;
    std::optional<quint32> cookie_;
    std::optional<QDBusConnection> connection_;
};

}  // namespace vireloom
