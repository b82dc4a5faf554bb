/*
 * The singleton follows the shared now-playing record and mirrors it on D-Bus. apply stores each
 * record with its app-clock time. It publishes the object and service when a record first appears
 * and withdraws them when the record becomes empty. Otherwise it sends PropertiesChanged with only
 * those of Metadata, PlaybackStatus and Rate that differ. The two adaptors made in the constructor
 * read playbackStatus, rate, metadata and position back from this object, and seek events become
 * the seeked signal only while published.
 */
#include "MprisNowPlaying.h"

#include <algorithm>
#include <cmath>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QUrl>

#include "MprisPlayerAdaptor.h"
#include "MprisRootAdaptor.h"
#include "Platform/NowPlayingInfoCenter.h"
#include "Platform/RemoteCommandCenter.h"
#include "Platform/SharedInstance.h"
#include "Rx/Clock.h"
#include "Services/AudioPlayerService.h"

namespace vireloom {

namespace {
const QString kPlayer = "org.mpris.MediaPlayer2.Player";

// Truncates toward zero: 1.5 s gives 1500000, and 2.9999999 s gives 2999999.
qlonglong micros(double seconds) { return static_cast<qlonglong>(seconds * 1e6); }
}  // namespace

MprisNowPlaying& MprisNowPlaying::shared() {
    static auto& instance = *new SharedInstance<MprisNowPlaying>([] { return std::shared_ptr<MprisNowPlaying>(new MprisNowPlaying()); });
    return *instance;
}

MprisNowPlaying::MprisNowPlaying() {
    // Children of this object; publish exports them through ExportAdaptors.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    subscription_ = NowPlayingInfoCenter::shared().nowPlayingInfo.subscribe(
        [this](const std::optional<NowPlayingInfo>& info) { apply(info); });
    seekSubscription_ = NowPlayingInfoCenter::shared().seeked.subscribe([this](double seconds) {
        if (published_) emit seeked(micros(seconds));
    });
}

MprisNowPlaying::~MprisNowPlaying() {
    subscription_.dispose();
    unpublish();
}

// connection_ caches the connection so unpublish releases the name on the same connection it was
// taken on.
QDBusConnection MprisNowPlaying::bus() {
    if (!connection_) connection_ = QDBusConnection::sessionBus();
    return *connection_;
}

// bus() still returns the old connection during unpublish; the service is republished on the new
// one only if a record exists.
void MprisNowPlaying::setConnection(const QDBusConnection& connection) {
    unpublish();
    connection_ = connection;
    if (info_) publish();
}

QVariantMap MprisNowPlaying::announced() const {
    return {{"Metadata", metadata()}, {"PlaybackStatus", playbackStatus()}, {"Rate", rate()}};
}

void MprisNowPlaying::apply(const std::optional<NowPlayingInfo>& info) {
    // Snapshot taken before info_ changes, for the comparison below.
    const QVariantMap before = info_ ? announced() : QVariantMap();
    info_ = info;
    // Stamped on every record, even when nothing announced changes, because position()
    // extrapolates from it.
    infoTime_ = appClock().now();
    if (!info_) {
        unpublish();
        return;
    }
    // A first publish sends no PropertiesChanged. If publishing fails, for example without a bus,
    // each later record retries.
    if (!published_) {
        publish();
        return;
    }
    // The position moves without signals (clients ask for it, or follow Rate); the rest is announced.
    QVariantMap changed;
    const QVariantMap after = announced();
    // Example: a pause sets playbackRate to 0 while duration stays 300, so only PlaybackStatus
    // goes from Playing to Paused and only that key is sent.
    for (auto it = after.begin(); it != after.end(); ++it)
        if (before.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
    if (!changed.isEmpty()) emitPlayerChanged(changed);
}

// The object is registered before the name. If the name cannot be taken, the object is removed
// again and published_ stays false.
void MprisNowPlaying::publish() {
    if (published_) return;
    QDBusConnection connection = bus();
    if (!connection.isConnected()) return;
    if (!connection.registerObject(kObjectPath, this, QDBusConnection::ExportAdaptors)) return;
    if (!connection.registerService(kServiceName)) {
        connection.unregisterObject(kObjectPath);
        return;
    }
    published_ = true;
}

void MprisNowPlaying::unpublish() {
    if (!published_) return;
    bus().unregisterService(kServiceName);
    bus().unregisterObject(kObjectPath);
    published_ = false;
}

// Example: rate 0 with duration 300 gives Paused; rate 0 with no duration or duration 0 gives
// Stopped.
QString MprisNowPlaying::playbackStatus() const {
    if (!info_) return "Stopped";
    if (info_->playbackRate.value_or(0) > 0) return "Playing";
    // Nothing loaded (the stop command, a chapter without audio) reads as stopped.
    return info_->playbackDuration.value_or(0) > 0 ? "Paused" : "Stopped";
}

// Uses defaultPlaybackRate, so a paused player still reports its speed; an absent, zero or
// negative value gives 1.0.
double MprisNowPlaying::rate() const {
    const double speed = info_ ? info_->defaultPlaybackRate.value_or(1.0) : 1.0;
    return speed > 0 ? speed : 1.0;
}

// NaN, or a request with no record, is ignored; any positive rate snaps to the nearest offered
// speed.
void MprisNowPlaying::setRate(double rate) {
    if (!info_ || std::isnan(rate)) return;
    if (rate <= 0) {
        RemoteCommandCenter::shared().pauseCommand.perform();
        return;
    }
    AudioPlayerService::shared().setSpeed(AudioPlayerService::nearestOfferedSpeed(rate));
}

qlonglong MprisNowPlaying::position() const {
    if (!info_) return 0;
    double seconds = info_->elapsedPlaybackTime.value_or(0);
    // Example: elapsed 10 s, playing at Rate 1.5, 2 s after the record: 10 + 2 × 1.5 = 13 s,
    // reported as 13000000.
    if (info_->playbackRate.value_or(0) > 0) seconds += (appClock().now() - infoTime_) * rate();
    if (info_->playbackDuration && *info_->playbackDuration > 0) seconds = std::min(seconds, *info_->playbackDuration);
    return micros(std::max(0.0, seconds));
}

QVariantMap MprisNowPlaying::metadata() const {
    QVariantMap m;
    // The track id is always the same path; title, artist, length and art are added only when
    // present.
    m.insert("mpris:trackid", QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/Track/current")));
    if (!info_) return m;
    if (info_->title) m.insert("xesam:title", QString::fromStdString(*info_->title));
    if (info_->artist) m.insert("xesam:artist", QStringList{QString::fromStdString(*info_->artist)});
    if (info_->playbackDuration) m.insert("mpris:length", micros(*info_->playbackDuration));
    if (info_->artworkPath)
        m.insert("mpris:artUrl", QUrl::fromLocalFile(QString::fromStdString(*info_->artworkPath)).toString());
    return m;
}

void MprisNowPlaying::emitPlayerChanged(const QVariantMap& changed) {
    if (!published_) return;
    auto signal = QDBusMessage::createSignal(kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged");
    // Arguments: interface name, changed values, and an empty list of invalidated properties.
    signal << kPlayer << changed << QStringList();
    bus().send(signal);
}

}  // namespace vireloom
