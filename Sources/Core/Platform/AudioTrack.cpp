/*
 * Decodes whole audio files into 16-bit samples held in memory, and plays one of them at a time
 * through the mixer's music hook. Each track shares a State holding its samples, fractional
 * position, rate and finish handler. The file-level `current` names the state the audio thread
 * feeds, and outputLock guards both `current` and every State field. play points `current` at its
 * track, feed advances that track on the audio thread, and reaching the end clears `current` and
 * posts the finish handler to the main scheduler.
 */
#include "AudioTrack.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "AudioDevice.h"
#include "SharedSchedulers.h"
#include "TimeStretcher.h"

namespace vireloom {

struct AudioTrack::State {
    std::vector<std::int16_t> samples;  // interleaved, device format
    std::size_t frames = 0;
    double position = 0;  // in frames; fractional while the rate is not 1
    float rate = 1.0f;
    TimeStretcher stretcher{AudioDevice::channels()};  // other rates keep the voice's pitch
    bool playing = false;
    std::function<void()> onFinish;  // main thread only
};

namespace {

// The audio thread and the main thread meet here: the track being fed, and its state.
std::mutex outputLock;
// This is the state the audio callback feeds, or null. stop and a track's destructor clear it when
// it points at their own state.
std::shared_ptr<AudioTrack::State> current;

void finishOnMain(std::weak_ptr<AudioTrack::State> weak) {
    // Only a weak pointer is captured, so a track destroyed before the main scheduler runs this
    // gets no callback.
    sharedSchedulers().main->schedule([weak] {
        auto st = weak.lock();
        if (!st) return;
        std::function<void()> handler;
        {
            std::lock_guard lock(outputLock);
            // The handler is copied under the lock and called outside it, so it may call back into
            // the track, for example play, without deadlocking on outputLock.
            handler = st->onFinish;
        }
        if (handler) handler();
    });
}

std::atomic<std::uint64_t> blocksFed{0};

// This is the music hook and runs on the audio thread. It fills `len` bytes of interleaved output:
// for stereo, len 4096 gives 4096 / 2 / 2 = 1024 frames.
void feed(void*, Uint8* stream, int len) {
    ++blocksFed;
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const int channels = AudioDevice::channels();
    const std::size_t outFrames = static_cast<std::size_t>(len) / sizeof(std::int16_t) / channels;
    // The block is zeroed first, so an absent, paused or finished track leaves silence in whatever
    // is not written.
    std::memset(stream, 0, static_cast<std::size_t>(len));
    std::weak_ptr<AudioTrack::State> finished;
    {
        std::lock_guard lock(outputLock);
        auto st = current;
        if (!st || !st->playing) return;
        const double step = st->rate;
        if (step != 1.0) {
            // Rates other than 1 are rendered by the stretcher to keep the pitch; rate 1 copies
            // frames in the loop below.
            st->stretcher.render(st->samples.data(), st->frames, st->position, step, out, outFrames);
        } else for (std::size_t i = 0; i < outFrames; ++i) {
            if (st->position >= static_cast<double>(st->frames)) break;
            const auto a = static_cast<std::size_t>(st->position);
            // At rate 1 the position stays whole, so t is 0 and frame b adds nothing. b is clamped
            // to the last frame so that a + 1 never indexes past the samples.
            const std::size_t b = std::min(a + 1, st->frames - 1);
            const double t = st->position - static_cast<double>(a);
            for (int c = 0; c < channels; ++c) {
                const double va = st->samples[a * channels + c];
                const double vb = st->samples[b * channels + c];
                out[i * channels + c] = static_cast<std::int16_t>(va + (vb - va) * t);
            }
            st->position += step;
        }
        // At the end, position is pinned to the frame count, so currentTime reads the full
        // duration. `current` is released so nothing feeds this track again.
        if (st->position >= static_cast<double>(st->frames)) {
            st->position = static_cast<double>(st->frames);
            st->playing = false;
            current.reset();
            finished = st;
        }
    }
    // The handler is posted after outputLock is released. `finished` is set only when the end is
    // reached, so pause and stop never trigger it.
    if (!finished.expired()) finishOnMain(finished);
}

}  // namespace

void AudioTrack::installOutputHook() { Mix_HookMusic(feed, nullptr); }

std::uint64_t AudioTrack::outputBlocks() { return blocksFed; }

std::shared_ptr<AudioTrack> AudioTrack::create(const std::vector<unsigned char>& data, std::string* error) {
    if (!AudioDevice::isActive()) {
        if (error) *error = "The audio output is not open.";
        return nullptr;
    }
    // Mix_LoadWAV_RW converts the data to the open device's format, which is why frames are
    // counted by the device's channel count below. The 1 makes it free the RWops.
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        if (error) *error = Mix_GetError();
        return nullptr;
    }
    auto st = std::make_shared<State>();
    st->samples.resize(chunk->alen / sizeof(std::int16_t));
    std::memcpy(st->samples.data(), chunk->abuf, st->samples.size() * sizeof(std::int16_t));
    Mix_FreeChunk(chunk);
    st->frames = st->samples.size() / AudioDevice::channels();
    // Data shorter than one full frame gives zero frames and is rejected.
    if (st->frames == 0) {
        if (error) *error = "The audio data holds no sound.";
        return nullptr;
    }
    return std::shared_ptr<AudioTrack>(new AudioTrack(std::move(st)));
}

AudioTrack::AudioTrack(std::shared_ptr<State> state) : state_(std::move(state)) {}

AudioTrack::~AudioTrack() {
    std::lock_guard lock(outputLock);
    // `current` is cleared only when it is this track, so destroying an idle track leaves another
    // playing track alone.
    if (current == state_) current.reset();
}

// Frames divided by the granted rate: 88200 frames at 44100 Hz is 2.0 s.
double AudioTrack::duration() const { return static_cast<double>(state_->frames) / AudioDevice::frequency(); }

double AudioTrack::currentTime() const {
    std::lock_guard lock(outputLock);
    return state_->position / AudioDevice::frequency();
}

void AudioTrack::setCurrentTime(double seconds) {
    std::lock_guard lock(outputLock);
    // The time is clamped to [0, duration]. Seeking to 5 s on a 2 s track lands on frame 88200,
    // the end, so the next play restarts from 0.
    const double frame = std::clamp(seconds, 0.0, duration()) * AudioDevice::frequency();
    state_->position = std::min(frame, static_cast<double>(state_->frames));
    // The stretcher's carried state belongs to the old position, so every seek resets it.
    state_->stretcher.reset();
}

float AudioTrack::rate() const {
    std::lock_guard lock(outputLock);
    return state_->rate;
}

void AudioTrack::setRate(float rate) {
    std::lock_guard lock(outputLock);
    // NaN, infinity, zero, negative values and an unchanged rate are all ignored, so the stretcher
    // is reset only on a real change.
    if (!std::isfinite(rate) || rate <= 0 || rate == state_->rate) return;
    state_->rate = rate;
    state_->stretcher.reset();
}

void AudioTrack::play() {
    std::lock_guard lock(outputLock);
    // The previous track is only paused, not rewound, so its position is kept for a later play.
    if (current && current != state_) current->playing = false;
    // A track at its end starts again from the beginning.
    if (state_->position >= static_cast<double>(state_->frames)) {
        state_->position = 0;
        state_->stretcher.reset();
    }
    state_->playing = true;
    current = state_;
}

void AudioTrack::pause() {
    std::lock_guard lock(outputLock);
    state_->playing = false;
}

void AudioTrack::stop() {
    std::lock_guard lock(outputLock);
    state_->playing = false;
    state_->position = 0;
    state_->stretcher.reset();
    // Clearing `current` stops feeding at once; the finish handler is not posted.
    if (current == state_) current.reset();
}

bool AudioTrack::isPlaying() const {
    std::lock_guard lock(outputLock);
    return state_->playing;
}

void AudioTrack::setFinishHandler(std::function<void()> handler) {
    std::lock_guard lock(outputLock);
    state_->onFinish = std::move(handler);
}

}  // namespace vireloom
