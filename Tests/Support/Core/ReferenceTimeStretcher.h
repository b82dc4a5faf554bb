#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vireloom::test {

// The time-stretcher as it was first written, over a whole input held in memory, every sample read
// through its own bounds check. Kept to hold the stretcher to: its output sample for sample (tests)
// and its cost (benchmark). Not to be tuned.
class ReferenceTimeStretcher {
public:
    explicit ReferenceTimeStretcher(int channels);
    // Writes up to `frames` output frames of `input` (`totalFrames` frames), from frame `position`.
    std::size_t render(const std::int16_t* input, std::size_t totalFrames, double& position, double rate,
                       std::int16_t* out, std::size_t frames);

private:
    void makeGrain(const std::int16_t* input, std::size_t totalFrames, double& position, double rate);
    double sample(const std::int16_t* input, std::size_t totalFrames, long frame, int channel) const;
    double mono(const std::int16_t* input, std::size_t totalFrames, long frame) const;

    int channels_;
    std::vector<double> window_;
    std::vector<double> tail_;
    std::vector<double> pending_;
    std::size_t pendingAt_ = 0;
    long lastGrainStart_ = -1;
};

// Renders the whole of `input` at `rate` in blocks of `block` frames, as the output asks for it.
template <typename Stretcher, typename Render>
std::vector<std::int16_t> stretchWhole(Stretcher& stretcher, Render render, std::size_t block, int channels) {
    std::vector<std::int16_t> output;
    std::vector<std::int16_t> piece(block * static_cast<std::size_t>(channels));
    for (;;) {
        const std::size_t n = render(stretcher, piece.data(), block);
        output.insert(output.end(), piece.begin(), piece.begin() + static_cast<long>(n * channels));
        if (n < block) return output;
    }
}

}  // namespace vireloom::test
