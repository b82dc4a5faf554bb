/*
 * Opens and closes the process's one SDL_mixer output under a single lock, and records the rate
 * and channel count the device grants. Opening installs the track's music hook and a
 * channel-finished callback, and arms a delayed idle check on the main scheduler. That check
 * closes the output when no track or mixer channel plays. Every finished channel re-arms it, and
 * an exit hook closes the output before the process tears down.
 */
#include "AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "AudioTrack.h"
#include "Rx/Disposable.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {
constexpr int kRequestedFrequency = 44100;
constexpr int kRequestedChannels = 2;

std::mutex deviceLock;
bool opened = false;
bool exitHookInstalled = false;
// The rate asked for, read under deviceLock at the next opening; grantedFrequency holds what the
// device gave.
int requestedFrequency = kRequestedFrequency;
// Read on the audio thread too.
std::atomic<int> grantedFrequency{kRequestedFrequency};
std::atomic<int> grantedChannels{kRequestedChannels};
// The pending idle check; main thread only.
Disposable idleCheck;

// The caller holds deviceLock. Callbacks and the hook are cleared before the mixer closes, so the
// audio thread stops calling into them. A second call does nothing.
void closeLocked() {
    if (!opened) return;
    Mix_ChannelFinished(nullptr);
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    opened = false;
}

// The audio thread must stop before the process tears down what it reads.
void closeAtExit() {
    std::lock_guard lock(deviceLock);
    closeLocked();
}

// A one-shot sound came to its end (audio thread): the output may be silent now.
void channelFinished(int) {
    // Hops to the main scheduler because idleCheck may only be touched there.
    sharedSchedulers().main->schedule([] { AudioDevice::releaseWhenSilent(); });
}

bool somethingPlays() { return AudioTrack::isOutputBusy() || Mix_Playing(-1) > 0; }
}  // namespace

bool AudioDevice::activate(std::string* error) {
    {
        std::lock_guard lock(deviceLock);
        if (opened) return true;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        // On failure the audio subsystem is shut again, so the next activate() starts from
        // scratch.
        if (Mix_OpenAudio(requestedFrequency, AUDIO_S16SYS, kRequestedChannels, 1024) != 0) {
            if (error) *error = Mix_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        int frequency = 0;
        Uint16 format = 0;
        int channels = 0;
        // Granted values replace the earlier ones only when the query succeeds with positive
        // numbers.
        if (Mix_QuerySpec(&frequency, &format, &channels) && frequency > 0 && channels > 0) {
            grantedFrequency = frequency;
            grantedChannels = channels;
        }
        Mix_AllocateChannels(32);
        Mix_ChannelFinished(channelFinished);
        AudioTrack::installOutputHook();
        opened = true;
        // exitHookInstalled keeps atexit to a single registration across reopenings.
        if (!exitHookInstalled) std::atexit(closeAtExit);
        exitHookInstalled = true;
    }
    // Called outside the lock, so an output that is opened but never used still closes.
    releaseWhenSilent();
    return true;
}

void AudioDevice::releaseWhenSilent() {
    // Each call cancels the pending check, so the delay counts from the latest call.
    idleCheck.dispose();
    idleCheck = sharedSchedulers().main->scheduleAfter(kIdleSeconds, [] {
        idleCheck = Disposable();
        if (!isActive() || somethingPlays()) return;
        deactivate();
    });
}

void AudioDevice::deactivate() {
    std::lock_guard lock(deviceLock);
    closeLocked();
}

void AudioDevice::setRequestedFrequency(int hertz) {
    std::lock_guard lock(deviceLock);
    // Zero or negative means the default 44100. An unchanged rate returns early.
    const int rate = hertz > 0 ? hertz : kRequestedFrequency;
    if (rate == requestedFrequency) return;
    requestedFrequency = rate;
    // Until it opens at the new rate, that is the rate to expect.
    if (!opened) grantedFrequency = rate;
}

int AudioDevice::frequency() { return grantedFrequency; }

int AudioDevice::channels() { return grantedChannels; }

bool AudioDevice::isActive() {
    std::lock_guard lock(deviceLock);
    return opened;
}

}  // namespace vireloom
