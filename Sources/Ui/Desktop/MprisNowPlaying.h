#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "Platform/NowPlayingInfo.h"
#include "Rx/Disposable.h"

namespace vireloom {

// The lock screen of the desktop: the app's now-playing record published over MPRIS on the session
// bus (its two interfaces are Qt D-Bus adaptors, so the object introspects like any other), and the
// desktop's play, pause, stop, next and previous commands passed to the remote command center. The
// service is on the bus only while a record exists.
class MprisNowPlaying : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "org.mpris.MediaPlayer2.vireloom";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    // Follows the shared now-playing record on the session bus from its first use.
    static MprisNowPlaying& shared();
    ~MprisNowPlaying() override;
    // Moves the service to another bus connection (tests use a private bus, or none). Until then
    // the session bus is used, reached only once there is something to publish.
    void setConnection(const QDBusConnection& connection);
    bool isPublished() const { return published_; }

    // What the adaptors read.
    QString playbackStatus() const;
    // The speed it plays at, paused or not (MPRIS has no rate 0).
    double rate() const;
    // The desktop asks for a speed: the player takes the panel's speed nearest to it, as the panel's
    // button would set it; 0 or less pauses, as MPRIS asks.
    void setRate(double rate);
    QVariantMap metadata() const;
    // Microseconds; moves on by the clock while playing.
    qlonglong position() const;

signals:
    // The player jumped (microseconds).
    void seeked(qlonglong position);

private:
    MprisNowPlaying();
    void apply(const std::optional<NowPlayingInfo>& info);
    void publish();
    void unpublish();
    QVariantMap announced() const;
    void emitPlayerChanged(const QVariantMap& changed);

    QDBusConnection bus();
    std::optional<QDBusConnection> connection_;
    bool published_ = false;
    std::optional<NowPlayingInfo> info_;
    double infoTime_ = 0;  // app clock when the record last changed
    Disposable subscription_;
    Disposable seekSubscription_;
};

}  // namespace vireloom
