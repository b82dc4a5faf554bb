/*
 * Tests check TimeStretcher, whose render reads frames from an Input view (start pointer, index of
 * its first frame, frame count), moves a caller-held position in input frames, and writes up to n
 * output frames; a count below n means the input is used up. Decoded speech is compared sample for
 * sample with ReferenceTimeStretcher. Synthetic tones are checked for length, pitch and steady
 * loudness. Further tests cover reset and reading through a bounded moving window. The helpers
 * assume interleaved 16-bit samples at kRate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Audio/Mp3Decoder.h"
#include "Audio/TimeStretcher.h"
#include "Io/Bundle.h"
#include "Support/Core/ReferenceTimeStretcher.h"

using namespace vireloom;

namespace {

// Frames per second for every helper and test.
constexpr int kRate = 44100;

// A 441 Hz stereo tone.
std::vector<std::int16_t> tone(double seconds) {
    // For example, 4.0 s gives 176400 frames, which is 352800 interleaved samples.
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<std::int16_t> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        // 44100 / 441 is exactly 100 samples per cycle, and an amplitude of 10000 stays well
        // inside the int16 range.
        const auto v = static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * 441.0 * static_cast<double>(i) / kRate));
        out[i * 2] = v;
        out[i * 2 + 1] = v;
    }
    return out;
}

// Upward zero crossings per second over the middle of the left channel.
double pitch(const std::vector<std::int16_t>& stereo) {
    const std::size_t frames = stereo.size() / 2;
    // Only the middle half is measured, away from the start and end of the stretched output.
    const std::size_t from = frames / 4, to = frames * 3 / 4;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (stereo[(i - 1) * 2] < 0 && stereo[i * 2] >= 0) ++crossings;
    // Crossings divided by seconds. The middle 2 s of the 4 s tone hold about 882 crossings,
    // giving roughly 441 Hz.
    return crossings / (static_cast<double>(to - from) / kRate);
}

// Quietest over loudest 10 ms stretch in the middle: near 1 when grains join without cancelling.
double steadiness(const std::vector<std::int16_t>& stereo) {
    // A block is 441 frames, which is 10 ms.
    const std::size_t frames = stereo.size() / 2, block = kRate / 100;
    double lo = 1e300, hi = 0;
    for (std::size_t at = frames / 4; at + block < frames * 3 / 4; at += block) {
        double sum = 0;
        // Sum of squares over one block of the left channel, a measure of its energy.
        for (std::size_t i = at; i < at + block; ++i) sum += double(stereo[i * 2]) * stereo[i * 2];
        lo = std::min(lo, sum);
        hi = std::max(hi, sum);
    }
    // The square root turns the energy ratio into an amplitude ratio; a dip where grains cancel
    // pulls it below 1.
    return std::sqrt(lo / hi);
}

// A bundled chapter's speech, decoded to `channels` channels at 44.1 kHz.
std::vector<std::int16_t> speech(int channels) {
    std::vector<std::int16_t> samples;
    // Dereferences the path, so chapter_0.mp3 must be in the bundle.
    auto decoder = Mp3Decoder::open(*Bundle::main().path("chapter_0", "mp3"), kRate, channels);
    EXPECT_TRUE(decoder);
    if (!decoder) return samples;
    // Holds 4096 frames; read returns frames, not samples, and the loop stops when it returns 0.
    std::vector<std::int16_t> piece(static_cast<std::size_t>(4096 * channels));
    while (const std::size_t n = decoder->read(piece.data(), 4096))
        samples.insert(samples.end(), piece.begin(), piece.begin() + static_cast<long>(n * channels));
    return samples;
}

}  // namespace

// The stretcher reads each grain's input once; its output is the first version's, sample for sample.
TEST(TimeStretcher, GivesTheSamplesOfTheFirstVersion) {
    for (int channels : {1, 2}) {
        std::vector<std::int16_t> input = speech(channels);
        // Caps the input at 2 s, which is kRate * 2 * channels samples.
        input.resize(std::min<std::size_t>(input.size(), static_cast<std::size_t>(kRate * 2 * channels)));
        const auto frames = input.size() / static_cast<std::size_t>(channels);
        ASSERT_GT(frames, static_cast<std::size_t>(kRate * 3 / 2));
        for (double rate : {0.5, 1.5, 2.0}) {
            SCOPED_TRACE(testing::Message() << channels << " channels at " << rate);
            TimeStretcher ours(channels);
            test::ReferenceTimeStretcher reference(channels);
            // Separate positions let the final check show both stretchers consumed exactly the
            // same input.
            double at = 0, referenceAt = 0;
            const TimeStretcher::Input whole{input.data(), 0, static_cast<long>(frames)};
            const auto got = test::stretchWhole(ours, [&](TimeStretcher& s, std::int16_t* out, std::size_t n) {
                return s.render(whole, at, rate, out, n);
            }, 1024, channels);
            const auto expected = test::stretchWhole(reference, [&](test::ReferenceTimeStretcher& s, std::int16_t* out, std::size_t n) {
                return s.render(input.data(), frames, referenceAt, rate, out, n);
            }, 1024, channels);
            // A floor well below the roughly frames/2 expected at rate 2.0, guarding against
            // near-empty output.
            ASSERT_GT(got.size(), frames / 3);
            EXPECT_TRUE(got == expected) << "first difference at sample "
                                         << std::mismatch(got.begin(), got.end(), expected.begin(), expected.end()).first - got.begin();
            // Exact double equality: the position arithmetic must match the reference's step for
            // step.
            EXPECT_EQ(at, referenceAt);
        }
    }
}

TEST(TimeStretcher, ChangesTheLengthButNotThePitch) {
    const auto input = tone(4.0);
    const std::size_t inFrames = input.size() / 2;
    for (double rate : {0.5, 0.75, 1.5, 2.0}) {
        SCOPED_TRACE(rate);
        TimeStretcher stretcher(2);
        double position = 0;
        std::vector<std::int16_t> output;
        std::vector<std::int16_t> block(1024 * 2);
        for (;;) {
            // Renders 1024-frame blocks until a short block signals the end.
            const std::size_t n = stretcher.render({input.data(), 0, static_cast<long>(inFrames)}, position, rate, block.data(), 1024);
            output.insert(output.end(), block.begin(), block.begin() + static_cast<long>(n * 2));
            if (n < 1024) break;
        }
        EXPECT_GE(position, static_cast<double>(inFrames));
        // Output length within 3% of inFrames/rate; at 2.0 that is about 88200 frames from 176400.
        EXPECT_NEAR(output.size() / 2 / (inFrames / rate), 1.0, 0.03);
        EXPECT_NEAR(pitch(output), 441.0, 441.0 * 0.03);
        EXPECT_GT(steadiness(output), 0.9);
    }
}

TEST(TimeStretcher, AfterAResetItStartsWhereThePositionSays) {
    const auto input = tone(2.0);
    TimeStretcher stretcher(2);
    std::vector<std::int16_t> block(4096 * 2);
    double position = 0;
    // Leaves the stretcher holding internal state from a partial render.
    stretcher.render({input.data(), 0, static_cast<long>(input.size() / 2)}, position, 1.5, block.data(), 4096);
    // The position lives with the caller, so after a reset the next render starts wherever the
    // position now points.
    stretcher.reset();
    position = static_cast<double>(input.size() / 2);  // sought to the end: nothing left
    EXPECT_EQ(stretcher.render({input.data(), 0, static_cast<long>(input.size() / 2)}, position, 1.5, block.data(), 4096), 0u);
}

TEST(TimeStretcher, ReadingAStreamThroughAMovingWindowSoundsAsReadingItWhole) {
    const auto input = tone(3.0);
    const long total = static_cast<long>(input.size() / 2);
    for (double rate : {0.75, 1.5, 2.0}) {
        SCOPED_TRACE(rate);
        TimeStretcher whole(2), windowed(2);
        double wholeAt = 0, windowAt = 0;
        std::vector<std::int16_t> a(512 * 2), b(512 * 2);
        // Up to 100 blocks of 512 frames, stopping early at a short block.
        for (int block = 0; block < 100; ++block) {
            const std::size_t n = whole.render({input.data(), 0, total}, wholeAt, rate, a.data(), 512);
            // Only what a bounded buffer would hold: a little behind the position, enough ahead.
            const long first = std::max(0L, static_cast<long>(windowAt) - 4096);
            // Ends lookahead(512, rate) frames past the position, clamped to the input's end.
            const long end = std::min(total, static_cast<long>(windowAt) + TimeStretcher::lookahead(512, rate));
            const std::size_t m = windowed.render({input.data() + first * 2, first, end - first}, windowAt, rate, b.data(), 512);
            ASSERT_EQ(n, m);
            // Identical blocks show that 4096 frames behind plus lookahead ahead are enough input
            // for render.
            ASSERT_EQ(a, b) << "block " << block;
            if (n < 512) break;
        }
    }
}
