/*
 * Each property getter and command slot forwards to the owning MprisNowPlaying or to a shared
 * RemoteCommandCenter command. The Can* flags follow whether that command has targets at the
 * moment they are read. Seeked relays the owner's seeked signal.
 */
#include "MprisPlayerAdaptor.h"

#include "MprisNowPlaying.h"
#include "Platform/RemoteCommandCenter.h"
#include "Services/AudioPlayerService.h"

namespace vireloom {

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisNowPlaying* owner) : QDBusAbstractAdaptor(owner), owner_(owner) {
    // With this adaptor as the context, the relay ends when either object is destroyed.
    connect(owner, &MprisNowPlaying::seeked, this, &MprisPlayerAdaptor::Seeked);
}

QString MprisPlayerAdaptor::playbackStatus() const { return owner_->playbackStatus(); }
double MprisPlayerAdaptor::rate() const { return owner_->rate(); }
void MprisPlayerAdaptor::setRate(double rate) { owner_->setRate(rate); }
// The limits are the first and last entries of offeredSpeeds, the same list setRate snaps to
// through nearestOfferedSpeed.
double MprisPlayerAdaptor::minimumRate() const { return AudioPlayerService::offeredSpeeds().front(); }
double MprisPlayerAdaptor::maximumRate() const { return AudioPlayerService::offeredSpeeds().back(); }
QVariantMap MprisPlayerAdaptor::metadata() const { return owner_->metadata(); }
qlonglong MprisPlayerAdaptor::position() const { return owner_->position(); }
// Computed on each read; no PropertiesChanged is sent when targets come or go.
bool MprisPlayerAdaptor::canGoNext() const { return RemoteCommandCenter::shared().nextTrackCommand.hasTargets(); }
bool MprisPlayerAdaptor::canGoPrevious() const {
    return RemoteCommandCenter::shared().previousTrackCommand.hasTargets();
}
bool MprisPlayerAdaptor::canPlay() const { return RemoteCommandCenter::shared().playCommand.hasTargets(); }
bool MprisPlayerAdaptor::canPause() const { return RemoteCommandCenter::shared().pauseCommand.hasTargets(); }

void MprisPlayerAdaptor::Next() { RemoteCommandCenter::shared().nextTrackCommand.perform(); }
void MprisPlayerAdaptor::Previous() { RemoteCommandCenter::shared().previousTrackCommand.perform(); }
void MprisPlayerAdaptor::Pause() { RemoteCommandCenter::shared().pauseCommand.perform(); }
void MprisPlayerAdaptor::Play() { RemoteCommandCenter::shared().playCommand.perform(); }
void MprisPlayerAdaptor::Stop() { RemoteCommandCenter::shared().stopCommand.perform(); }

// Anything but "Playing", whether Paused or Stopped, sends Play.
void MprisPlayerAdaptor::PlayPause() {
    if (owner_->playbackStatus() == "Playing") Pause();
    else Play();
}

// CanSeek is false: a desktop that seeks anyway is answered and ignored.
void MprisPlayerAdaptor::Seek(qlonglong) {}
void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath&, qlonglong) {}
void MprisPlayerAdaptor::OpenUri(const QString&) {}

}  // namespace vireloom
