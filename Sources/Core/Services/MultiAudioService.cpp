/*
 * Plays ambient noises from the app bundle, keeping one player per noise audio name in `players`.
 * Asking for a noise that is already loaded resumes it rather than loading it again.
 * `stopAllNoises` stops and drops every player, then lets the audio device close once silent.
 */
#include "MultiAudioService.h"

#include "Audio/AudioDevice.h"
#include "Audio/LoopingSound.h"
#include "Io/Bundle.h"
#include "Platform/Console.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

MultiAudioService& MultiAudioService::shared() {
    static auto& service = *new SharedInstance<MultiAudioService>();
    return *service;
}

MultiAudioService::MultiAudioService() = default;

MultiAudioService::~MultiAudioService() = default;

// The output opens here, just before the first noise plays, and closes by itself a few seconds after
// the last sound stops.
void MultiAudioService::configureNoiseAudioSession() {
    std::string error;
    if (!AudioDevice::activate(&error)) Console::log("Audio session error: " + error);
}

void MultiAudioService::playNoises(const std::vector<NoiseModel>& noises, bool loop) {
    for (const auto& noise : noises) playNoise(noise, "mp3", loop);
}

void MultiAudioService::playNoise(const NoiseModel& noise, const std::string& ext, bool loop) {
    // A noise already loaded is only resumed if paused; its volume and looping stay as first set.
    if (auto it = players.find(noise.audio); it != players.end()) {
        if (!it->second->isPlaying()) it->second->play();
        return;
    }
    auto url = Bundle::main().path(noise.audio, ext);
    // A noise with no bundled file is skipped silently, and the audio session is not opened.
    if (!url) return;
    configureNoiseAudioSession();
    std::string error;
    auto player = LoopingSound::create(*url, &error);
    if (!player) {
        Console::log("Audio error: " + error);
        return;
    }
    if (loop) player->setNumberOfLoops(-1);
    player->play();
    players[noise.audio] = std::move(player);
    // Volume is applied after playback starts, through the entry just stored.
    players[noise.audio]->setVolume(noise.volume);
}

void MultiAudioService::stopAllNoises() {
    for (auto& [name, player] : players) player->stop();
    // Clearing the map means the next play of any noise loads its file afresh.
    players.clear();
    AudioDevice::releaseWhenSilent();
}

}  // namespace vireloom
