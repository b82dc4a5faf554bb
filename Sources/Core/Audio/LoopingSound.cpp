/*
 * Plays one decoded SDL_mixer chunk on a channel chosen when it starts, kept in `channel_` so
 * stop, isPlaying and setVolume act on it. create opens the shared output before decoding. The
 * destructor stops the sound before the Chunk holder frees its chunk. Each channel check also
 * compares the channel's current chunk with this one, so a channel now playing another chunk is
 * left alone.
 */
#include "LoopingSound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "AudioDevice.h"

namespace vireloom {

struct LoopingSound::Chunk {
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

namespace {
// Clamps before rounding: 0.5 gives 64 of MIX_MAX_VOLUME's 128, and 1.5 gives 128.
int mixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

std::unique_ptr<LoopingSound> LoopingSound::create(const std::filesystem::path& file, std::string* error) {
    // Decoding converts to the output's format, so the output opens first.
    if (!AudioDevice::activate(error)) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
    if (!chunk) {
        if (error) *error = Mix_GetError();
        return nullptr;
    }
    auto holder = std::make_unique<Chunk>();
    holder->chunk = chunk;
    return std::unique_ptr<LoopingSound>(new LoopingSound(std::move(holder)));
}

LoopingSound::LoopingSound(std::unique_ptr<Chunk> chunk) : chunk_(std::move(chunk)) {}

LoopingSound::~LoopingSound() { stop(); }

void LoopingSound::play() {
    if (isPlaying() || !AudioDevice::activate()) return;
    // -1 takes any free channel; when none is free the result is negative and isPlaying stays
    // false.
    channel_ = Mix_PlayChannel(-1, chunk_->chunk, loops_);
    if (channel_ >= 0) Mix_Volume(channel_, mixVolume(volume_));
}

void LoopingSound::stop() {
    if (channel_ < 0) return;
    if (AudioDevice::isActive() && Mix_GetChunk(channel_) == chunk_->chunk) Mix_HaltChannel(channel_);
    channel_ = -1;
}

bool LoopingSound::isPlaying() const {
    // A closed output has no channels left to ask about.
    return channel_ >= 0 && AudioDevice::isActive() && Mix_Playing(channel_) &&
           Mix_GetChunk(channel_) == chunk_->chunk;
}

void LoopingSound::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    // When the sound is not playing, the volume is only kept, and play applies it on the next
    // start.
    if (isPlaying()) Mix_Volume(channel_, mixVolume(volume_));
}

}  // namespace vireloom
