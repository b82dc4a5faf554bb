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

    // The input it reads: `count` frames of a longer stream, the first of them being frame `first`
    // of the stream. Frames outside are silence.
    struct Input {
        const std::int16_t* data = nullptr;
        long first = 0;
        long count = 0;
    };
    // Writes up to `frames` output frames, reading from stream frame `position` and moving it on by
    // `rate` per frame written. Returns the frames written: fewer than asked once the input has run out.
    std::size_t render(const Input& input, double& position, double rate, std::int16_t* out, std::size_t frames);
    // Input frames a render of `frames` output frames at `rate` may look at past `position`.
    static long lookahead(std::size_t frames, double rate);
    // Forgets the grain in progress; the next render starts fresh where `position` says.
    void reset();

private:
    void makeGrain(const Input& input, double& position, double rate);
    double sample(const Input& input, long frame, int channel) const;
    double mono(const Input& input, long frame) const;

    int channels_;
    std::vector<double> window_;
    std::vector<double> tail_;     // second half of the last grain, windowed, to add to the next
    std::vector<double> pending_;  // output frames made but not yet written
    std::size_t pendingAt_ = 0;
    long lastGrainStart_ = -1;  // stream frame where the last grain began; -1 when fresh
};

}  // namespace vireloom
