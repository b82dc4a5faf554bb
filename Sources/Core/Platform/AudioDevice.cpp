#include "AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <mutex>

#include "AudioTrack.h"

namespace vireloom {

namespace {
std::mutex deviceLock;
bool opened = false;

// The audio thread must stop before the process tears down what it reads.
void closeAtExit() {
    std::lock_guard lock(deviceLock);
    if (!opened) return;
    Mix_HookMusic(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    opened = false;
}
}  // namespace

bool AudioDevice::activate(std::string* error) {
    std::lock_guard lock(deviceLock);
    if (opened) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(frequency(), AUDIO_S16SYS, channels(), 1024) != 0) {
        if (error) *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(32);
    AudioTrack::installOutputHook();
    opened = true;
    std::atexit(closeAtExit);
    return true;
}

bool AudioDevice::isActive() {
    std::lock_guard lock(deviceLock);
    return opened;
}

}  // namespace vireloom
