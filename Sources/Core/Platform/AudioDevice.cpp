/*
 * Owns the single SDL_mixer output behind one mutex. activate starts SDL audio, opens the mixer at
 * the requested rate, records the granted rate and channel count, allocates mixer channels,
 * installs the track hook, and registers an exit handler. deactivate and the exit handler share
 * closeLocked, which unhooks the music, halts the channels and closes the mixer in that order.
 * frequency and channels read atomics without the lock because the audio callback reads them too.
 */
#include "AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "AudioTrack.h"

namespace vireloom {

namespace {
constexpr int kRequestedFrequency = 44100;
constexpr int kRequestedChannels = 2;

std::mutex deviceLock;
bool opened = false;
bool exitHookInstalled = false;
int requestedFrequency = kRequestedFrequency;
// Read on the audio thread too.
std::atomic<int> grantedFrequency{kRequestedFrequency};
std::atomic<int> grantedChannels{kRequestedChannels};

void closeLocked() {
    if (!opened) return;
    // The music hook is removed first, so the feed callback is no longer called once the mixer
    // closes.
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    opened = false;
    // These return to 44100 and 2, the values reported while no device is open.
    grantedFrequency = kRequestedFrequency;
    grantedChannels = kRequestedChannels;
}

// The audio thread must stop before the process tears down what it reads.
void closeAtExit() {
    std::lock_guard lock(deviceLock);
    closeLocked();
}
}  // namespace

bool AudioDevice::activate(std::string* error) {
    std::lock_guard lock(deviceLock);
    if (opened) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // Opens with 1024-sample chunks of 16-bit samples in native byte order. On failure the audio
    // subsystem is quit again, so every init is paired with a quit.
    if (Mix_OpenAudio(requestedFrequency, AUDIO_S16SYS, kRequestedChannels, 1024) != 0) {
        if (error) *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // If the query fails or reports a zero rate or channel count, the requested defaults stay in
    // place.
    if (Mix_QuerySpec(&frequency, &format, &channels) && frequency > 0 && channels > 0) {
        grantedFrequency = frequency;
        grantedChannels = channels;
    }
    Mix_AllocateChannels(32);
    AudioTrack::installOutputHook();
    opened = true;
    // The flag keeps repeated deactivate and activate cycles from registering a second exit
    // handler.
    if (!exitHookInstalled) std::atexit(closeAtExit);
    exitHookInstalled = true;
    return true;
}

void AudioDevice::deactivate() {
    std::lock_guard lock(deviceLock);
    closeLocked();
}

void AudioDevice::setRequestedFrequency(int hertz) {
    std::lock_guard lock(deviceLock);
    // The new rate takes effect only at the next activate. Zero or a negative value falls back to
    // the default, so setRequestedFrequency(0) asks for 44100.
    requestedFrequency = hertz > 0 ? hertz : kRequestedFrequency;
}

int AudioDevice::frequency() { return grantedFrequency; }

int AudioDevice::channels() { return grantedChannels; }

bool AudioDevice::isActive() {
    std::lock_guard lock(deviceLock);
    return opened;
}

}  // namespace vireloom
