/*
 * Time-stretches interleaved 16-bit audio by overlap-adding 1024-frame Hann-windowed grains at a
 * fixed output hop of 512 frames, while the input position advances by 512 × rate per grain. Each
 * grain's start is moved within ±256 frames to where the input best matches the continuation of
 * the previous grain. render() hands out frames from a half-grain buffer and makes a new grain
 * whenever that buffer is used up. The tail, the buffer and the last start persist between calls,
 * so repeated render() calls with the same position variable give one continuous output.
 */
#include "ReferenceTimeStretcher.h"

#include <algorithm>
#include <cmath>

namespace vireloom::test {

namespace {
constexpr long kGrain = 1024;
constexpr long kHop = kGrain / 2;
constexpr long kSearch = 256;
constexpr long kSearchStep = 2;
}  // namespace

ReferenceTimeStretcher::ReferenceTimeStretcher(int channels)
    : channels_(std::max(1, channels)), window_(kGrain), tail_(static_cast<std::size_t>(kHop * channels_), 0.0) {
    // With the hop at half the grain, window_[i] + window_[i + 512] is exactly 1, so overlapping
    // halves sum to unit gain.
    for (long i = 0; i < kGrain; ++i) window_[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kGrain);
}

double ReferenceTimeStretcher::sample(const std::int16_t* input, std::size_t totalFrames, long frame,
                                      int channel) const {
    // Frames outside the input read as silence, so grains and search candidates at the edges fade
    // out instead of reading past the buffer.
    if (frame < 0 || static_cast<std::size_t>(frame) >= totalFrames) return 0.0;
    return input[static_cast<std::size_t>(frame) * channels_ + channel];
}

double ReferenceTimeStretcher::mono(const std::int16_t* input, std::size_t totalFrames, long frame) const {
    double sum = 0;
    for (int c = 0; c < channels_; ++c) sum += sample(input, totalFrames, frame, c);
    return sum;
}

void ReferenceTimeStretcher::makeGrain(const std::int16_t* input, std::size_t totalFrames, double& position,
                                       double rate) {
    long start = std::lround(position);
    if (lastGrainStart_ >= 0) {
        // Where the previous grain's input would continue; the new grain's first half is matched
        // against the input from here.
        const long natural = lastGrainStart_ + kHop;
        double best = -1e300;
        long bestStart = start;
        for (long shift = -kSearch; shift <= kSearch; shift += kSearchStep) {
            const long candidate = start + shift;
            if (candidate < 0) continue;
            double score = 0;
            // Correlates the summed channels of the candidate's first hop with the input at
            // natural, using every second frame and every second shift to halve the work.
            for (long i = 0; i < kHop; i += 2)
                score += mono(input, totalFrames, candidate + i) * mono(input, totalFrames, natural + i);
            if (score > best) {
                best = score;
                bestStart = candidate;
            }
        }
        start = bestStart;
    }
    pending_.assign(static_cast<std::size_t>(kHop * channels_), 0.0);
    pendingAt_ = 0;
    // The first half plus the previous grain's stored second half makes the next 512 output
    // frames; the second half is stored for the next grain.
    for (long i = 0; i < kGrain; ++i) {
        for (int c = 0; c < channels_; ++c) {
            const double v = sample(input, totalFrames, start + i, c) * window_[i];
            const std::size_t k = static_cast<std::size_t>((i % kHop) * channels_ + c);
            if (i < kHop) pending_[k] = tail_[k] + v;
            else tail_[k] = v;
        }
    }
    lastGrainStart_ = start;
    // At rate 2, each 512 output frames consume 1024 input frames, so playback runs twice as fast.
    position += static_cast<double>(kHop) * rate;
}

std::size_t ReferenceTimeStretcher::render(const std::int16_t* input, std::size_t totalFrames, double& position,
                                           double rate, std::int16_t* out, std::size_t frames) {
    std::size_t written = 0;
    while (written < frames) {
        const std::size_t ready = (pending_.size() - pendingAt_) / channels_;
        if (ready == 0) {
            // Once the position passes the input's end, no grain is made and render() returns
            // fewer frames than asked.
            if (position >= static_cast<double>(totalFrames)) break;
            makeGrain(input, totalFrames, position, rate);
            continue;
        }
        const std::size_t n = std::min(ready, frames - written);
        for (std::size_t i = 0; i < n * channels_; ++i) {
            // Shifted grains no longer overlap at exact unit gain, so the sum is clamped to the
            // 16-bit range before rounding.
            const double v = std::clamp(pending_[pendingAt_ + i], -32768.0, 32767.0);
            out[written * channels_ + i] = static_cast<std::int16_t>(std::lround(v));
        }
        pendingAt_ += n * channels_;
        written += n;
    }
    return written;
}

}  // namespace vireloom::test
