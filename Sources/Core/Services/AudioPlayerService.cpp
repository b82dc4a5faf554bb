/*
 * Drives one AudioTrack at a time for the shared player. loadAudio stops whatever was loaded,
 * opens the stored chapter file through AudioFileService and installs finish and duration
 * handlers. Play, pause, seek and speed then act on that track and publish through the relays, and
 * each change merges rate and elapsed time into the now-playing record. A half-second main-thread
 * timer feeds currentTime only while playing. Callbacks hold a weak copy of alive_ and of their
 * track, so they do nothing once the service is gone or another track has replaced theirs.
 */
#include "AudioPlayerService.h"

#include <cmath>

#include "Audio/AudioDevice.h"
#include "Audio/AudioTrack.h"
#include "AudioFileService.h"
#include "MiniPlayerControl.h"
#include "Platform/Console.h"
#include "Platform/NowPlayingInfoCenter.h"
#include "Platform/SharedInstance.h"
#include "Rx/RepeatingTimer.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

AudioPlayerService& AudioPlayerService::shared() {
    static auto& service = *new SharedInstance<AudioPlayerService>();
    return *service;
}

AudioPlayerService::~AudioPlayerService() { clearTimer(); }

// The new name is set even when the stored file is missing or fails to open, so fileName can name
// a chapter with no player; a missing file returns with nothing more published, while an open
// failure publishes a duration of 0 and logs the error.
void AudioPlayerService::loadAudio(const std::optional<std::string>& name) {
    stopAudio();
    fileName = name;
    if (!name) return;
    auto file = AudioFileService::shared().storedAudioFile(*name);
    if (!file) return;
    std::string error;
    std::shared_ptr<AudioTrack> track;
    // Open before decoding: the decoder writes in the output's own rate.
    if (AudioDevice::activate(&error)) track = AudioTrack::open(*file, &error);
    if (!track) {
        duration.accept(0);
        Console::log("Error load local audio: " + error);
        return;
    }
    player = track;
    player->setRate(speedAudio);
    // Weak copies: a strong capture of the track inside its own handlers would keep it alive.
    std::weak_ptr<bool> alive = alive_;
    std::weak_ptr<AudioTrack> weakTrack = track;
    player->setFinishHandler([this, alive, weakTrack] {
        // Only the file still loaded may end the chapter.
        if (alive.expired() || !weakTrack.lock() || weakTrack.lock() != player) return;
        audioPlayerDidFinishPlaying();
    });
    player->setDurationHandler([this, alive, weakTrack](double seconds) {
        // Same guard as the finish handler, so a length reported late by a replaced track is
        // dropped.
        if (alive.expired() || !weakTrack.lock() || weakTrack.lock() != player) return;
        duration.accept(seconds);
    });
    // The handler covers later reports; this publishes the length the track gives right after
    // opening.
    duration.accept(player->duration());
}

void AudioPlayerService::playAudio() {
    if (!player) return;
    player->play();
    isPlaying.accept(true);
    startProgressTimer();
    mergeNowPlaying(1.0, currentTime.value());
}

void AudioPlayerService::pauseAudio() {
    if (!player) return;
    player->pause();
    isPlaying.accept(false);
    clearTimer();
    AudioDevice::releaseWhenSilent();
    mergeNowPlaying(0.0, currentTime.value());
}

// Does nothing when no track is loaded, so a fileName left by a failed load stays until the next
// load.
void AudioPlayerService::stopAudio() {
    if (!player) return;
    player->stop();
    isPlaying.accept(false);
    clearTimer();
    AudioDevice::releaseWhenSilent();
    currentTime.accept(0);
    duration.accept(0);
    fileName.reset();
    player.reset();
    // Nothing is loaded: the record says so with its length of 0 in the same change, so the lock screen
    // tells a stop at once rather than a pause until the next refresh.
    mergeNowPlaying(0.0, 0.0, 0.0);
}

// Clearing first keeps at most one timer running; each tick skips once the service is gone or
// nothing is loaded.
void AudioPlayerService::startProgressTimer() {
    clearTimer();
    std::weak_ptr<bool> alive = alive_;
    timer = scheduleRepeating(sharedSchedulers().main, 0.5, [this, alive] {
        if (alive.expired() || !player) return;
        currentTime.accept(player->currentTime());
    });
}

void AudioPlayerService::audioPlayerDidFinishPlaying() {
    stopAudio();
    MiniPlayerControl::shared().playNextChapter();
    // The name at this moment: the playlist may already have loaded the next file.
    didFinish.accept(fileName.value_or(std::string()));
}

void AudioPlayerService::seek(double seconds) {
    if (!player) return;
    player->setCurrentTime(seconds);
    // Read back from the track, so the published position is whatever the track reports after the
    // set, not the requested value.
    const double at = player->currentTime();
    currentTime.accept(at);
    mergeNowPlaying(player->isPlaying() ? 1.0 : 0.0, at);
    NowPlayingInfoCenter::shared().seeked.accept(at);
}

void AudioPlayerService::setSpeed(float speed) {
    // Kept even with nothing loaded; loadAudio applies it to the next track, and speedChanged
    // fires either way.
    speedAudio = speed;
    if (player) {
        player->setRate(speed);
        mergeNowPlaying(player->isPlaying() ? 1.0 : 0.0, player->currentTime());
    }
    speedChanged.accept(speed);
}

const std::vector<float>& AudioPlayerService::offeredSpeeds() {
    static const std::vector<float> speeds{0.5f, 0.75f, 1.0f, 1.5f, 1.75f, 2.0f};
    return speeds;
}

float AudioPlayerService::nearestOfferedSpeed(double rate) {
    const auto& speeds = offeredSpeeds();
    float nearest = speeds.front();
    // The <= lets a later, faster speed win a tie: 1.25 is 0.25 from both 1.0 and 1.5 and gives
    // 1.5; 3.0 gives 2.0 and 0 gives 0.5.
    for (float speed : speeds)
        if (std::abs(speed - rate) <= std::abs(nearest - rate)) nearest = speed;
    return nearest;
}

void AudioPlayerService::clearTimer() {
    timer.dispose();
    timer = Disposable();
}

// Only the named fields change; the length is written only when given, so play, pause and seek
// keep the one already in the record.
void AudioPlayerService::mergeNowPlaying(double rate, double elapsed, std::optional<double> duration) {
    NowPlayingInfoCenter::shared().merge([&](NowPlayingInfo& info) {
        info.playbackRate = rate;
        info.defaultPlaybackRate = speedAudio;
        info.elapsedPlaybackTime = elapsed;
        if (duration) info.playbackDuration = duration;
    });
}

}  // namespace vireloom
