/*
 * Publishes the shared now-playing record as an MPRIS player on a D-Bus connection and passes the
 * bus's player commands to the remote command center. The constructor's subscription feeds each
 * record to apply(): a first record registers the object and service, a missing record removes
 * them, and any other record sends PropertiesChanged for the values that differ. Bus calls reach
 * handleMessage(), which builds property maps afresh from info_ and the command targets at each
 * Get or GetAll. The connection is resolved lazily by bus(), and setConnection() moves a live
 * registration to another connection.
 */
#include "MprisNowPlaying.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QUrl>

#include "Platform/NowPlayingInfoCenter.h"
#include "Platform/RemoteCommandCenter.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

namespace {
const QString kRoot = "org.mpris.MediaPlayer2";
const QString kPlayer = "org.mpris.MediaPlayer2.Player";
const QString kProperties = "org.freedesktop.DBus.Properties";
const QString kIntrospectable = "org.freedesktop.DBus.Introspectable";

// MPRIS times are microseconds, and an absent value counts as 0; 2.5 s becomes 2500000, and the
// cast truncates any fraction below a microsecond.
qlonglong micros(std::optional<double> seconds) { return static_cast<qlonglong>(seconds.value_or(0) * 1e6); }
}  // namespace

MprisNowPlaying& MprisNowPlaying::shared() {
    // The holder is allocated once and never deleted, so the reference handed out stays valid for
    // the rest of the process.
    static auto& instance = *new SharedInstance<MprisNowPlaying>([] { return std::shared_ptr<MprisNowPlaying>(new MprisNowPlaying()); });
    return *instance;
}

MprisNowPlaying::MprisNowPlaying() {
    // The callback captures this, so the destructor disposes the subscription before anything
    // else.
    subscription_ = NowPlayingInfoCenter::shared().nowPlayingInfo.subscribe(
        [this](const std::optional<NowPlayingInfo>& info) { apply(info); });
}

MprisNowPlaying::~MprisNowPlaying() {
    // Disposing first stops any apply() from running, and perhaps republishing, while the object
    // is torn down.
    subscription_.dispose();
    unpublish();
}

QDBusConnection MprisNowPlaying::bus() {
    // The session bus is only reached on first use, which publish() makes only when a record
    // exists.
    if (!connection_) connection_ = QDBusConnection::sessionBus();
    return *connection_;
}

void MprisNowPlaying::setConnection(const QDBusConnection& connection) {
    // The old connection is released before the switch, and the new one is used only when a record
    // is held.
    unpublish();
    connection_ = connection;
    if (info_) publish();
}

void MprisNowPlaying::apply(const std::optional<NowPlayingInfo>& info) {
    const bool had = info_.has_value();
    // The old values must be read before info_ is overwritten, since the diff below compares them
    // with the new ones.
    const QVariantMap before = had ? playerProperties() : QVariantMap();
    info_ = info;
    if (!info_) {
        unpublish();
        return;
    }
    // A first record is only registered and not signalled, because clients read every property
    // when the service appears. If registration failed, published_ stays false and the next record
    // tries again.
    if (!published_) {
        publish();
        return;
    }
    // The position moves without signals (clients ask for it); the rest is announced.
    QVariantMap changed;
    const QVariantMap after = playerProperties();
    // A pause, for example, changes PlaybackStatus from Playing to Paused and Rate from 1 to 0,
    // and both go in one signal. The Can* flags are not compared, so a change in command targets
    // is not announced.
    for (const QString& key : {QString("Metadata"), QString("PlaybackStatus"), QString("Rate")})
        if (before.value(key) != after.value(key)) changed.insert(key, after.value(key));
    if (!changed.isEmpty()) emitChanged(changed);
}

void MprisNowPlaying::publish() {
    if (published_) return;
    QDBusConnection connection = bus();
    if (!connection.isConnected()) return;
    // When the service name cannot be taken, the object is removed again, so the object is never
    // left registered without the name.
    if (!connection.registerVirtualObject(kObjectPath, this)) return;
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

QString MprisNowPlaying::playbackStatus() const {
    if (!info_) return "Stopped";
    if (info_->playbackRate.value_or(0) > 0) return "Playing";
    // Nothing loaded (the stop command, a chapter without audio) reads as stopped.
    return info_->playbackDuration.value_or(0) > 0 ? "Paused" : "Stopped";
}

QVariantMap MprisNowPlaying::metadata() const {
    QVariantMap m;
    // The track id is a fixed path that is present even when there is no record.
    m.insert("mpris:trackid", QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/Track/current")));
    if (!info_) return m;
    if (info_->title) m.insert("xesam:title", QString::fromStdString(*info_->title));
    if (info_->artist) m.insert("xesam:artist", QStringList{QString::fromStdString(*info_->artist)});
    if (info_->playbackDuration) m.insert("mpris:length", micros(info_->playbackDuration));
    if (info_->artworkPath)
        m.insert("mpris:artUrl", QUrl::fromLocalFile(QString::fromStdString(*info_->artworkPath)).toString());
    return m;
}

QVariantMap MprisNowPlaying::rootProperties() const {
    return {{"CanQuit", false},        {"CanRaise", false},           {"HasTrackList", false},
            {"Identity", "Vireloom"}, {"SupportedUriSchemes", QStringList()}, {"SupportedMimeTypes", QStringList()}};
}

QVariantMap MprisNowPlaying::playerProperties() const {
    auto& commands = RemoteCommandCenter::shared();
    return {
        {"PlaybackStatus", playbackStatus()},
        {"Rate", info_ ? info_->playbackRate.value_or(0) : 0.0},
        {"Metadata", metadata()},
        {"Position", info_ ? micros(info_->elapsedPlaybackTime) : 0},
        {"Volume", 1.0},
        {"MinimumRate", 0.5},
        {"MaximumRate", 2.0},
        {"CanGoNext", commands.nextTrackCommand.hasTargets()},
        {"CanGoPrevious", commands.previousTrackCommand.hasTargets()},
        {"CanPlay", commands.playCommand.hasTargets()},
        {"CanPause", commands.pauseCommand.hasTargets()},
        {"CanSeek", false},
        {"CanControl", true},
    };
}

void MprisNowPlaying::emitChanged(const QVariantMap& changed) {
    if (!published_) return;
    auto signal = QDBusMessage::createSignal(kObjectPath, kProperties, "PropertiesChanged");
    // The signal's arguments are the interface, the changed map and an empty list of invalidated
    // names.
    signal << kPlayer << changed << QStringList();
    bus().send(signal);
}

bool MprisNowPlaying::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    const QString iface = message.interface();
    const QString member = message.member();
    auto& commands = RemoteCommandCenter::shared();
    if (iface == kPlayer) {
        if (member == "Play") commands.playCommand.perform();
        else if (member == "Pause") commands.pauseCommand.perform();
        else if (member == "PlayPause") {
            // A Paused or Stopped status starts playback, and only Playing pauses.
            if (playbackStatus() == "Playing") commands.pauseCommand.perform();
            else commands.playCommand.perform();
        } else if (member == "Stop") commands.stopCommand.perform();
        else if (member == "Next") commands.nextTrackCommand.perform();
        else if (member == "Previous") commands.previousTrackCommand.perform();
        else if (member != "Seek" && member != "SetPosition" && member != "OpenUri") return false;
        connection.send(message.createReply());
        return true;
    }
    // Raise and Quit are acknowledged with no action, matching CanRaise and CanQuit being false.
    if (iface == kRoot && (member == "Raise" || member == "Quit")) {
        connection.send(message.createReply());
        return true;
    }
    if (iface == kProperties) {
        const auto args = message.arguments();
        const QString target = args.value(0).toString();
        // An unknown interface name gives an empty map, so GetAll replies with no properties and
        // Get reports InvalidArgs.
        const QVariantMap props = target == kRoot ? rootProperties() : target == kPlayer ? playerProperties() : QVariantMap();
        if (member == "GetAll") {
            connection.send(message.createReply(QVariant::fromValue(props)));
            return true;
        }
        if (member == "Get") {
            const QString name = args.value(1).toString();
            if (!props.contains(name)) {
                connection.send(message.createErrorReply(QDBusError::InvalidArgs, "No such property"));
                return true;
            }
            // Get must answer with a variant, so the value is wrapped in a QDBusVariant.
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(props.value(name)))));
            return true;
        }
        if (member == "Set") {
            connection.send(message.createErrorReply(QDBusError::PropertyReadOnly, "Read-only"));
            return true;
        }
        return false;
    }
    if (iface == kIntrospectable && member == "Introspect") {
        connection.send(message.createReply(introspect(message.path())));
        return true;
    }
    return false;
}

QString MprisNowPlaying::introspect(const QString&) const {
    // The path is ignored. The XML declares the same read-only property names that
    // rootProperties() and playerProperties() return.
    return R"(<interface name="org.mpris.MediaPlayer2">
  <method name="Raise"/><method name="Quit"/>
  <property name="CanQuit" type="b" access="read"/><property name="CanRaise" type="b" access="read"/>
  <property name="HasTrackList" type="b" access="read"/><property name="Identity" type="s" access="read"/>
  <property name="SupportedUriSchemes" type="as" access="read"/><property name="SupportedMimeTypes" type="as" access="read"/>
</interface>
<interface name="org.mpris.MediaPlayer2.Player">
  <method name="Next"/><method name="Previous"/><method name="Pause"/><method name="PlayPause"/>
  <method name="Stop"/><method name="Play"/>
  <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
  <method name="SetPosition"><arg name="TrackId" type="o" direction="in"/><arg name="Position" type="x" direction="in"/></method>
  <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
  <signal name="Seeked"><arg name="Position" type="x"/></signal>
  <property name="PlaybackStatus" type="s" access="read"/><property name="Rate" type="d" access="read"/>
  <property name="Metadata" type="a{sv}" access="read"/><property name="Volume" type="d" access="read"/>
  <property name="Position" type="x" access="read"/><property name="MinimumRate" type="d" access="read"/>
  <property name="MaximumRate" type="d" access="read"/><property name="CanGoNext" type="b" access="read"/>
  <property name="CanGoPrevious" type="b" access="read"/><property name="CanPlay" type="b" access="read"/>
  <property name="CanPause" type="b" access="read"/><property name="CanSeek" type="b" access="read"/>
  <property name="CanControl" type="b" access="read"/>
</interface>
)";
}

}  // namespace vireloom
