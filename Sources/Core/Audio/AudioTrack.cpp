/*
 * Plays one decoded stream at a time through the mixer's music hook. Each track owns a State
 * shared with the audio thread, and `current` names the one being fed. Every access to `current`,
 * or to a State's position, rate or playing flag, goes under outputLock. The hook renders from the
 * stream's window, copying at rate 1 and time-stretching otherwise, then tells the stream how far
 * it has read. When the stream ends, the hook clears `current` and posts the finish handler to the
 * main scheduler through a weak pointer.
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
#include "DecodedStream.h"
#include "Rx/SharedSchedulers.h"
#include "TimeStretcher.h"

namespace vireloom {

struct AudioTrack::State {
    std::shared_ptr<DecodedStream> stream;
    double position = 0;  // in stream frames; fractional while the rate is not 1
    float rate = 1.0f;
    // Built for the output's channel count at the moment the track is opened.
    TimeStretcher stretcher{AudioDevice::channels()};  // other rates keep the voice's pitch
    bool playing = false;
    std::function<void()> onFinish;  // main thread only
};

namespace {

// The audio thread and the main thread meet here: the track being fed, and its state.
std::mutex outputLock;
std::shared_ptr<AudioTrack::State> current;

// The weak pointer lets a track dropped before the main scheduler runs skip its handler. The
// handler is copied under the lock but called outside it, so it may call back into the track.
void finishOnMain(std::weak_ptr<AudioTrack::State> weak) {
    sharedSchedulers().main->schedule([weak] {
        auto st = weak.lock();
        if (!st) return;
        std::function<void()> handler;
        {
            std::lock_guard lock(outputLock);
            handler = st->onFinish;
        }
        if (handler) handler();
    });
}

// Writes `frames` frames of `st` into `out` from what its stream holds; true once the stream has
// played out. While the decoder is behind (just after a seek) it plays silence and keeps its place.
bool render(AudioTrack::State& st, std::int16_t* out, std::size_t frames, int channels) {
    return st.stream->read([&](const DecodedStream::Window& w) {
        const double step = st.rate;
        // The block stays silent and the position holds when the decoder has not reached the
        // frames this block needs, or the window starts after the position. Once the stream has
        // ended, whatever is left is played.
        const long needed = static_cast<long>(st.position) + TimeStretcher::lookahead(frames, step);
        if (!w.ended && (needed > w.end() || st.position < static_cast<double>(w.first))) return false;
        if (step != 1.0) {
            st.stretcher.render({w.data, w.first, w.count}, st.position, step, out, frames);
        } else {
            // At rate 1 the frames are copied straight. With position 5000 and window first 4096,
            // copying starts 904 frames in, takes at most `frames` frames, and moves the position
            // past the last frame copied.
            const long at = std::max(0L, static_cast<long>(st.position) - w.first);
            const long n = std::clamp(w.count - at, 0L, static_cast<long>(frames));
            std::memcpy(out, w.data + at * channels, static_cast<std::size_t>(n * channels) * sizeof(std::int16_t));
            st.position = static_cast<double>(w.first + at + n);
        }
        // Finished only when the stream has ended and the position has reached its last frame.
        return w.ended && st.position >= static_cast<double>(w.end());
    });
}

std::atomic<std::uint64_t> blocksFed{0};

void feed(void*, Uint8* stream, int len) {
    ++blocksFed;
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const int channels = AudioDevice::channels();
    // For example, 4096 bytes of stereo 16-bit audio give 1024 frames.
    const std::size_t outFrames = static_cast<std::size_t>(len) / sizeof(std::int16_t) / channels;
    // Cleared first, so every early return leaves silence.
    std::memset(stream, 0, static_cast<std::size_t>(len));
    std::weak_ptr<AudioTrack::State> finished;
    std::shared_ptr<DecodedStream> source;
    long consumed = 0;
    {
        std::lock_guard lock(outputLock);
        auto st = current;
        // A stream decoded for a channel count other than the device's current one is not played.
        if (!st || !st->playing || st->stream->channels() != channels) return;
        const bool ended = render(*st, out, outFrames, channels);
        source = st->stream;
        consumed = static_cast<long>(st->position);
        if (ended) {
            st->playing = false;
            current.reset();
            finished = st;
        }
    }
    // Called after outputLock is released, since it takes the stream's lock. It lets the decoder
    // drop frames before `consumed`, less the kept margin.
    if (source) source->consumedUpTo(consumed);
    if (!finished.expired()) finishOnMain(finished);
}

}  // namespace

void AudioTrack::installOutputHook() { Mix_HookMusic(feed, nullptr); }

std::uint64_t AudioTrack::outputBlocks() { return blocksFed; }

std::shared_ptr<AudioTrack> AudioTrack::open(const std::filesystem::path& file, std::string* error) {
    auto stream = DecodedStream::open(file, AudioDevice::frequency(), AudioDevice::channels(), error);
    if (!stream) return nullptr;
    if (stream->length() <= 0) {
        if (error) *error = "The audio data holds no sound.";
        return nullptr;
    }
    auto st = std::make_shared<State>();
    st->stream = std::move(stream);
    return std::shared_ptr<AudioTrack>(new AudioTrack(std::move(st)));
}

AudioTrack::AudioTrack(std::shared_ptr<State> state) : state_(std::move(state)) {}

AudioTrack::~AudioTrack() {
    std::lock_guard lock(outputLock);
    // Keeps the hook from feeding the state of a track that is being destroyed.
    if (current == state_) current.reset();
}

double AudioTrack::duration() const {
    return static_cast<double>(state_->stream->length()) / state_->stream->rate();
}

bool AudioTrack::durationIsExact() const { return state_->stream->lengthIsExact(); }

void AudioTrack::setDurationHandler(std::function<void(double)> handler) {
    std::weak_ptr<State> weak = state_;
    const int rate = state_->stream->rate();
    state_->stream->setLengthHandler([weak, rate, handler = std::move(handler)](long frames) {
        sharedSchedulers().main->schedule([weak, rate, frames, handler] {
            if (weak.lock()) handler(static_cast<double>(frames) / rate);
        });
    });
}

double AudioTrack::currentTime() const {
    std::lock_guard lock(outputLock);
    return state_->position / state_->stream->rate();
}

void AudioTrack::setCurrentTime(double seconds) {
    std::lock_guard lock(outputLock);
    // Clamped into the duration and rounded to a frame: 2.5 s at 44100 Hz gives frame 110250. The
    // stretcher is reset because its state belongs to the old place.
    const long frame = std::lround(std::clamp(seconds, 0.0, duration()) * state_->stream->rate());
    state_->position = static_cast<double>(frame);
    state_->stretcher.reset();
    state_->stream->seek(frame);
}

bool AudioTrack::waitUntilReady(double timeout) const {
    long frame = 0;
    {
        std::lock_guard lock(outputLock);
        frame = static_cast<long>(state_->position);
    }
    return state_->stream->waitFor(frame, timeout);
}

float AudioTrack::rate() const {
    std::lock_guard lock(outputLock);
    return state_->rate;
}

void AudioTrack::setRate(float rate) {
    std::lock_guard lock(outputLock);
    // Non-finite, zero, negative or unchanged rates are ignored, so the stretcher keeps its state
    // unless the rate really changes.
    if (!std::isfinite(rate) || rate <= 0 || rate == state_->rate) return;
    state_->rate = rate;
    state_->stretcher.reset();
}

bool AudioTrack::isOutputBusy() {
    std::lock_guard lock(outputLock);
    return current && current->playing;
}

void AudioTrack::play() {
    // Before taking the output lock: opening installs the hook, which waits for the audio thread.
    AudioDevice::activate();
    std::lock_guard lock(outputLock);
    // The previous track stops without rewinding, so it can resume where it was.
    if (current && current != state_) current->playing = false;
    // A track at its end starts again from the beginning.
    const bool atEnd = state_->stream->read([&](const DecodedStream::Window& w) {
        return w.ended && state_->position >= static_cast<double>(w.end());
    });
    if (atEnd) rewind();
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
    rewind();
    if (current == state_) current.reset();
}

void AudioTrack::rewind() {
    // Returns early at position 0, so stopping a track that never moved does not seek and restart
    // decoding.
    if (state_->position == 0) return;
    state_->position = 0;
    state_->stretcher.reset();
    state_->stream->seek(0);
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
