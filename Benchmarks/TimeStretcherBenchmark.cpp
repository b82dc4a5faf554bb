#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "Audio/Mp3Decoder.h"
#include "Audio/TimeStretcher.h"
#include "Io/Bundle.h"
#include "Support/Core/ReferenceTimeStretcher.h"

// The time-stretcher at 1.5x on a fixed input (a bundled chapter's speech, decoded to 44.1 kHz
// stereo), against the reference kept beside the tests: the grain loop as first written. Both run in
// every iteration, in turns, so that a loaded machine weighs on both alike; `ratio` is the median of
// the stretcher's time over the reference's.

using namespace vireloom;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBlock = 1024;  // frames the output asks for at a time

std::vector<std::int16_t> speech() {
    std::vector<std::int16_t> samples;
    auto decoder = Mp3Decoder::open(*Bundle::main().path("chapter_0", "mp3"), 44100, 2);
    if (!decoder) return samples;
    std::vector<std::int16_t> piece(4096 * 2);
    while (const std::size_t n = decoder->read(piece.data(), 4096))
        samples.insert(samples.end(), piece.begin(), piece.begin() + static_cast<long>(n * 2));
    return samples;
}

std::vector<std::int16_t> stretched(const std::vector<std::int16_t>& input, double rate) {
    TimeStretcher stretcher(2);
    double position = 0;
    const TimeStretcher::Input whole{input.data(), 0, static_cast<long>(input.size() / 2)};
    return test::stretchWhole(stretcher, [&](TimeStretcher& s, std::int16_t* out, std::size_t frames) {
        return s.render(whole, position, rate, out, frames);
    }, kBlock, 2);
}

std::vector<std::int16_t> stretchedByReference(const std::vector<std::int16_t>& input, double rate) {
    test::ReferenceTimeStretcher stretcher(2);
    double position = 0;
    return test::stretchWhole(stretcher, [&](test::ReferenceTimeStretcher& s, std::int16_t* out, std::size_t frames) {
        return s.render(input.data(), input.size() / 2, position, rate, out, frames);
    }, kBlock, 2);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

static void BM_TimeStretcherAt1_5(benchmark::State& state) {
    const auto input = speech();
    if (input.empty()) {
        state.SkipWithError("no input");
        return;
    }
    if (stretched(input, 1.5) != stretchedByReference(input, 1.5)) state.SkipWithError("the output differs");
    std::vector<double> ours, reference, ratios;
    bool referenceFirst = false;
    for (auto _ : state) {
        double times[2] = {0, 0};
        for (int turn = 0; turn < 2; ++turn) {
            const bool isReference = (turn == 0) == referenceFirst;
            const auto start = Clock::now();
            benchmark::DoNotOptimize(isReference ? stretchedByReference(input, 1.5) : stretched(input, 1.5));
            times[isReference ? 1 : 0] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        referenceFirst = !referenceFirst;
        state.SetIterationTime(times[0] / 1e3);
        ours.push_back(times[0]);
        reference.push_back(times[1]);
        ratios.push_back(times[0] / times[1]);
    }
    state.counters["input_s"] = static_cast<double>(input.size() / 2) / 44100;
    state.counters["ours_ms"] = median(ours);
    state.counters["reference_ms"] = median(reference);
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_TimeStretcherAt1_5)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
