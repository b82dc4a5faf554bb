/*
 * Plays audio at another speed by overlap-adding windowed grains: render hands out frames from
 * `pending_`, and when none are left makeGrain cuts the next grain at `position`, moves its start
 * to best match the audio the last grain led into, adds its first half to the stored tail and
 * keeps its second half as the new tail. `position` is owned by the caller and moved on by `kHop *
 * rate` per grain. reset clears the tail and the alignment so a jump in `position` does not blend
 * in old audio.
 */
#include "TimeStretcher.h"

#include <algorithm>
#include <cmath>

namespace vireloom {

namespace {
constexpr long kGrain = 1024;       // about 23 ms at 44.1 kHz
constexpr long kHop = kGrain / 2;   // output step; Hann windows at half overlap add up to one
constexpr long kSearch = 256;       // how far a grain may shift to line up with the one before
constexpr long kSearchStep = 2;
}  // namespace

TimeStretcher::TimeStretcher(int channels)
    : channels_(std::max(1, channels)),
      window_(kGrain),
      tail_(static_cast<std::size_t>(kHop * channels_), 0.0),
      near_(2 * kSearch + kHop),
      natural_(kHop),
      grain_(static_cast<std::size_t>(kGrain * channels_)) {
    // A Hann window in its periodic form (dividing by kGrain, not kGrain - 1), so two windows a
    // hop apart add to exactly one and a steady input keeps its level.
    for (long i = 0; i < kGrain; ++i) window_[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kGrain);
}

void TimeStretcher::reset() {
    // Zeroed rather than kept: the next grain's first half is added to this tail, so leftover
    // samples would be heard after a seek.
    std::fill(tail_.begin(), tail_.end(), 0.0);
    pending_.clear();
    pendingAt_ = 0;
    // With no last grain, the next grain is not aligned and starts at the rounded `position`.
    lastGrainStart_ = -1;
}

void TimeStretcher::gather(const Input& input, long from, long frames, bool mono, double* out) const {
    const int width = mono ? 1 : channels_;
    // The part of [from, from + frames) the input holds; silence around it.
    const long inside = std::clamp(input.first - from, 0L, frames);
    const long end = std::clamp(input.first + input.count - from, inside, frames);
    std::fill(out, out + inside * width, 0.0);
    std::fill(out + end * width, out + frames * width, 0.0);
    // The input and the range do not meet, so `out` is all silence.
    if (inside == end) return;
    const std::int16_t* frame = input.data + static_cast<std::size_t>(from + inside - input.first) * channels_;
    double* to = out + inside * width;
    for (long i = inside; i < end; ++i, frame += channels_) {
        if (mono) {
            double sum = 0;
            for (int c = 0; c < channels_; ++c) sum += frame[c];
            *to++ = sum;
        } else {
            for (int c = 0; c < channels_; ++c) *to++ = frame[c];
        }
    }
}

long TimeStretcher::lookahead(std::size_t frames, double rate) {
    // Rate-scaled output plus one more hop, then a whole grain, the search reach and a hop.
    // Example: 1024 frames at rate 1.5 gives 1536 * 1.5 = 2304, plus 1792, so 4096.
    return static_cast<long>(static_cast<double>(frames + kHop) * rate) + kGrain + kSearch + kHop;
}

void TimeStretcher::makeGrain(const Input& input, double& position, double rate) {
    long start = std::lround(position);
    if (lastGrainStart_ >= 0) {
        // Where the last grain would have gone on: pick the start near `start` that sounds most like it.
        // The frames every candidate may look at are read once, into `near_` and `natural_`.
        const long natural = lastGrainStart_ + kHop;
        const long nearFrom = start - kSearch;
        gather(input, nearFrom, 2 * kSearch + kHop, true, near_.data());
        gather(input, natural, kHop, true, natural_.data());
        double best = -1e300;
        long bestStart = start;
        // Each candidate's first `kHop` frames lie inside `near_`, since candidate - nearFrom runs
        // from 0 to 2 * kSearch. The score is an unnormalised dot product taken on every second
        // frame.
        for (long shift = -kSearch; shift <= kSearch; shift += kSearchStep) {
            const long candidate = start + shift;
            if (candidate < 0) continue;
            const double* at = near_.data() + (candidate - nearFrom);
            double score = 0;
            for (long i = 0; i < kHop; i += 2) score += at[i] * natural_[i];
            if (score > best) {
                best = score;
                bestStart = candidate;
            }
        }
        start = bestStart;
    }
    gather(input, start, kGrain, false, grain_.data());
    pending_.assign(static_cast<std::size_t>(kHop * channels_), 0.0);
    pendingAt_ = 0;
    for (long i = 0; i < kGrain; ++i) {
        for (int c = 0; c < channels_; ++c) {
            const double v = grain_[static_cast<std::size_t>(i * channels_ + c)] * window_[i];
            const std::size_t k = static_cast<std::size_t>((i % kHop) * channels_ + c);
            // The first half completes the output under the old tail; the second half waits in
            // `tail_` for the next grain.
            if (i < kHop) pending_[k] = tail_[k] + v;
            else tail_[k] = v;
        }
    }
    lastGrainStart_ = start;
    // Moves on by the nominal hop whatever shift was chosen, so alignment never builds up drift in
    // speed.
    position += static_cast<double>(kHop) * rate;
}

std::size_t TimeStretcher::render(const Input& input, double& position, double rate, std::int16_t* out,
                                  std::size_t frames) {
    std::size_t written = 0;
    while (written < frames) {
        const std::size_t ready = (pending_.size() - pendingAt_) / channels_;
        if (ready == 0) {
            // Stops only once nothing is pending and the next grain would start past the input's
            // end.
            if (position >= static_cast<double>(input.first + input.count)) break;
            makeGrain(input, position, rate);
            continue;
        }
        const std::size_t n = std::min(ready, frames - written);
        for (std::size_t i = 0; i < n * channels_; ++i) {
            // Overlap-adding can go past the 16-bit range, so the sum is clamped before rounding.
            const double v = std::clamp(pending_[pendingAt_ + i], -32768.0, 32767.0);
            out[written * channels_ + i] = static_cast<std::int16_t>(std::lround(v));
        }
        pendingAt_ += n * channels_;
        written += n;
    }
    return written;
}

}  // namespace vireloom
