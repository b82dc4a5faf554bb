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
    // Writes frames [from, from + frames) of the input to `out` as doubles: every channel, or with
    // `mono` their sum. Frames the input does not hold are silence.
    void gather(const Input& input, long from, long frames, bool mono, double* out) const;

    int channels_;
    std::vector<double> window_;
    std::vector<double> tail_;     // second half of the last grain, windowed, to add to the next
    std::vector<double> pending_;  // output frames made but not yet written
    // The input a grain is made from, read once per grain: the summed channels around the start
    // the grain may take, the summed channels where the last grain would have gone on, and the
    // grain's own frames.
    std::vector<double> near_;
    std::vector<double> natural_;
    std::vector<double> grain_;
    std::size_t pendingAt_ = 0;
    long lastGrainStart_ = -1;  // stream frame where the last grain began; -1 when fresh
};

}  // namespace vireloom
