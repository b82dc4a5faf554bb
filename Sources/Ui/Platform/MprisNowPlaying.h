#pragma once
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <optional>

#include "Platform/Disposable.h"
#include "Platform/NowPlayingInfo.h"

namespace vireloom {

// The lock screen of the desktop: the app's now-playing record published over MPRIS on the session
// bus, and the desktop's play, pause, stop, next and previous commands passed to the remote command
// center. The service is on the bus only while a record exists.
class MprisNowPlaying : public QDBusVirtualObject {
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

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    MprisNowPlaying();
    void apply(const std::optional<NowPlayingInfo>& info);
    void publish();
    void unpublish();
    QVariantMap rootProperties() const;
    QVariantMap playerProperties() const;
    QVariantMap metadata() const;
    QString playbackStatus() const;
    void emitChanged(const QVariantMap& changed);

    QDBusConnection bus();
    std::optional<QDBusConnection> connection_;
    bool published_ = false;
    std::optional<NowPlayingInfo> info_;
    Disposable subscription_;
};

}  // namespace vireloom
