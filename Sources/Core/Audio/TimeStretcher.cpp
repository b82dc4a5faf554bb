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
    : channels_(std::max(1, channels)), window_(kGrain), tail_(static_cast<std::size_t>(kHop * channels_), 0.0) {
    for (long i = 0; i < kGrain; ++i) window_[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / kGrain);
}

void TimeStretcher::reset() {
    std::fill(tail_.begin(), tail_.end(), 0.0);
    pending_.clear();
    pendingAt_ = 0;
    lastGrainStart_ = -1;
}

double TimeStretcher::sample(const Input& input, long frame, int channel) const {
    const long at = frame - input.first;
    if (at < 0 || at >= input.count) return 0.0;
    return input.data[static_cast<std::size_t>(at) * channels_ + channel];
}

double TimeStretcher::mono(const Input& input, long frame) const {
    double sum = 0;
    for (int c = 0; c < channels_; ++c) sum += sample(input, frame, c);
    return sum;
}

long TimeStretcher::lookahead(std::size_t frames, double rate) {
    return static_cast<long>(static_cast<double>(frames + kHop) * rate) + kGrain + kSearch + kHop;
}

void TimeStretcher::makeGrain(const Input& input, double& position, double rate) {
    long start = std::lround(position);
    if (lastGrainStart_ >= 0) {
        // Where the last grain would have gone on: pick the start near `start` that sounds most like it.
        const long natural = lastGrainStart_ + kHop;
        double best = -1e300;
        long bestStart = start;
        for (long shift = -kSearch; shift <= kSearch; shift += kSearchStep) {
            const long candidate = start + shift;
            if (candidate < 0) continue;
            double score = 0;
            for (long i = 0; i < kHop; i += 2)
                score += mono(input, candidate + i) * mono(input, natural + i);
            if (score > best) {
                best = score;
                bestStart = candidate;
            }
        }
        start = bestStart;
    }
    pending_.assign(static_cast<std::size_t>(kHop * channels_), 0.0);
    pendingAt_ = 0;
    for (long i = 0; i < kGrain; ++i) {
        for (int c = 0; c < channels_; ++c) {
            const double v = sample(input, start + i, c) * window_[i];
            const std::size_t k = static_cast<std::size_t>((i % kHop) * channels_ + c);
            if (i < kHop) pending_[k] = tail_[k] + v;
            else tail_[k] = v;
        }
    }
    lastGrainStart_ = start;
    position += static_cast<double>(kHop) * rate;
}

std::size_t TimeStretcher::render(const Input& input, double& position, double rate, std::int16_t* out,
                                  std::size_t frames) {
    std::size_t written = 0;
    while (written < frames) {
        const std::size_t ready = (pending_.size() - pendingAt_) / channels_;
        if (ready == 0) {
            if (position >= static_cast<double>(input.first + input.count)) break;
            makeGrain(input, position, rate);
            continue;
        }
        const std::size_t n = std::min(ready, frames - written);
        for (std::size_t i = 0; i < n * channels_; ++i) {
            const double v = std::clamp(pending_[pendingAt_ + i], -32768.0, 32767.0);
            out[written * channels_ + i] = static_cast<std::int16_t>(std::lround(v));
        }
        pendingAt_ += n * channels_;
        written += n;
    }
    return written;
}

}  // namespace vireloom
