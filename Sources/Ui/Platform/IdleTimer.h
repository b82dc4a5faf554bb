#pragma once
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

    // The inhibition the screensaver granted, while one is held.
    std::optional<quint32> inhibitCookie() const { return cookie_; }

signals:
    // The screensaver answered an inhibit or release (tests wait for it).
    void busReplyReceived();

private:
    IdleTimer() = default;
    void inhibit();
    void release();

    bool disabled_ = false;
    bool requestPending_ = false;
    std::optional<quint32> cookie_;
};

}  // namespace vireloom
