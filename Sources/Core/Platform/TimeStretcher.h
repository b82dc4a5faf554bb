#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vireloom {

// Plays interleaved 16-bit audio faster or slower without moving its pitch: short windowed grains
// taken from the input at the chosen rate are overlapped and added, each one aligned with the
// grain before it so speech stays smooth.
class TimeStretcher {
public:
    explicit TimeStretcher(int channels);

    // Writes up to `frames` output frames from `input` (`totalFrames` frames), reading from
    // `position` (in input frames) and moving it on by `rate` per frame written. Returns the
    // frames written: fewer than asked once the input has run out.
    std::size_t render(const std::int16_t* input, std::size_t totalFrames, double& position, double rate,
                       std::int16_t* out, std::size_t frames);
    // Forgets the grain in progress; the next render starts fresh where `position` says.
    void reset();

private:
    void makeGrain(const std::int16_t* input, std::size_t totalFrames, double& position, double rate);
    double sample(const std::int16_t* input, std::size_t totalFrames, long frame, int channel) const;
    double mono(const std::int16_t* input, std::size_t totalFrames, long frame) const;

    int channels_;
    std::vector<double> window_;
    std::vector<double> tail_;     // second half of the last grain, windowed, to add to the next
    std::vector<double> pending_;  // output frames made but not yet written
    std::size_t pendingAt_ = 0;
    long lastGrainStart_ = -1;  // input frame where the last grain began; -1 when fresh
};

}  // namespace vireloom
