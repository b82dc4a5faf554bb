#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Audio/AudioProbe.h"
#include "Audio/Mp3Decoder.h"
#include "Audio/Mpg123Handle.h"
#include "Io/Bundle.h"
#include "Support/Core/CoreTest.h"
#include "Support/Core/LongMp3.h"
#include "Support/ThreadAllocations.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Mp3Decoding : public test::CoreTest {
protected:
    fs::path write(const std::string& name, const std::string& bytes) {
        const auto file = env.home / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
};

}  // namespace

// The probe of downloaded audio and the chapter decoder read through one libmpg123 wrapper; what each
// accepts stays what it was, cut-short files and pages posing as audio included.
TEST_F(Mp3Decoding, TheProbeAndTheDecoderAcceptWhatTheyAcceptedBefore) {
    const std::string chapter = bytesOf(*Bundle::main().path("chapter_0", "mp3"));
    const std::string speech = bytesOf(VIRELOOM_SOURCE_DIR "/tools/devbackend/sample_speech.mp3");
    const std::string page = "<html><body><h1>Access denied</h1></body></html>";
    ASSERT_GT(chapter.size(), 10'000u);
    ASSERT_GT(speech.size(), 4'000u);
    struct Case {
        const char* what;
        std::string bytes;
        bool audio;  // both the probe and the decoder take it
    };
    const std::vector<Case> cases = {
        {"chapter", chapter, true},
        {"speech", speech, true},
        {"chapter cut to 10 bytes", chapter.substr(0, 10), false},
        {"chapter cut to 100 bytes", chapter.substr(0, 100), false},
        {"chapter cut to 200 bytes", chapter.substr(0, 200), true},
        {"chapter cut in half", chapter.substr(0, chapter.size() / 2), true},
        {"chapter less its last 100 bytes", chapter.substr(0, chapter.size() - 100), true},
        {"speech cut to 10 bytes", speech.substr(0, 10), false},
        {"speech cut in half", speech.substr(0, speech.size() / 2), true},
        {"html page", page, false},
        {"long html page", "<html>" + std::string(16'000, 'p') + "</html>", false},
        {"tag then html", std::string("ID3\x03\0\0\0\0\0\x14", 10) + std::string(20, '\0') + page, false},
        {"html then chapter", page + chapter, true},
        {"3,000 stray bytes then chapter", std::string(3000, '\x5a') + chapter, true},
        {"random bytes", std::string(4096, '\x5a'), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = write("input.mp3", c.bytes);
        EXPECT_EQ(AudioProbe::decodesAsAudio(file), c.audio);
        std::string error;
        EXPECT_EQ(Mp3Decoder::open(file, 44100, 2, &error) != nullptr, c.audio);
        EXPECT_EQ(error.empty(), c.audio);
    }
    // Every bundled sound and chapter is audio to both.
    for (const auto& entry : fs::directory_iterator(fs::path(*Bundle::main().path("chapter_0", "mp3")).parent_path())) {
        if (entry.path().extension() != ".mp3") continue;
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_TRUE(AudioProbe::decodesAsAudio(entry.path()));
        EXPECT_TRUE(Mp3Decoder::open(entry.path(), 44100, 2));
    }
    EXPECT_FALSE(AudioProbe::decodesAsAudio(env.home / "missing.mp3"));
    EXPECT_FALSE(Mp3Decoder::open(env.home / "missing.mp3", 44100, 2));
}

// A scan told to stop in the middle returns at once and says it has no answer; the decoder reads
// nothing after it.
TEST_F(Mp3Decoding, AnInterruptedScanReturnsWithoutAnAnswer) {
    const auto file = env.home / "long.mp3";
    const double seconds = test::writeLongMp3(file, 20);
    ASSERT_GT(seconds, 0);
    auto whole = Mp3Decoder::open(file, 44100, 2);
    ASSERT_TRUE(whole && whole->scan());
    const long exact = whole->length();
    EXPECT_NEAR(static_cast<double>(exact) / 44100, seconds, 0.1);

    auto decoder = Mp3Decoder::open(file, 44100, 2);
    ASSERT_TRUE(decoder);
    Mp3Decoder::holdScansForTesting(true);
    bool scanned = true;
    std::thread scanning([&] { scanned = decoder->scan(); });
    // Held at its first read: the scan is under way and waits until it is let go or interrupted.
    const bool held = env.runUntil([] { return Mp3Decoder::scansHeldForTesting() == 1; });
    decoder->interrupt();
    scanning.join();
    Mp3Decoder::holdScansForTesting(false);
    ASSERT_TRUE(held);
    EXPECT_FALSE(scanned);
    std::vector<std::int16_t> samples(4096 * 2);
    EXPECT_EQ(decoder->read(samples.data(), 4096), 0u);
}

// Before a scan, a seek far into a long file goes to an estimated place at once; after it, to the
// exact frame. Either way audio follows.
TEST_F(Mp3Decoding, ASeekIsAnsweredBeforeAndAfterTheScan) {
    const auto file = env.home / "long.mp3";
    ASSERT_GT(test::writeLongMp3(file, 20), 0);
    auto decoder = Mp3Decoder::open(file, 44100, 2);
    ASSERT_TRUE(decoder);
    std::vector<std::int16_t> samples(44100 * 2);
    auto audible = [&] {
        if (decoder->read(samples.data(), 44100) != 44100) return false;
        return std::any_of(samples.begin(), samples.end(), [](std::int16_t v) { return v != 0; });
    };
    ASSERT_TRUE(decoder->seek(44100 * 15 * 60));
    EXPECT_TRUE(audible());
    EXPECT_LT(decoder->seekIndex().offsets.size(), 100u) << "the seek read every frame up to its place";

    auto scanner = Mp3Decoder::open(file, 44100, 2);
    ASSERT_TRUE(scanner && scanner->scan());
    const auto index = scanner->seekIndex();
    EXPECT_GT(index.offsets.size(), 1000u);
    decoder->useSeekIndex(index);
    EXPECT_EQ(decoder->seekIndex().offsets, index.offsets);
    ASSERT_TRUE(decoder->seek(44100 * 19 * 60));
    EXPECT_TRUE(audible());
}

// However many tags follow the audio, opening the file reads its end once, from the end back: a few
// reads, each byte of the tags about once, into memory once, and each APE item or Lyrics3 field looked
// at about once, whatever the sizes and counts in the tags say. A tag comes off the length shown at once
// only where its own fields agree with the size it gives (a footer whose tag is not found comes off
// alone); where the tags go on beyond the part of the file that is read, the audio's end is where its
// frames end. That length is never shorter than the audio, and it is within a fifth of the length the
// scan counts.
TEST_F(Mp3Decoding, TheTagsAfterTheAudioAreReadOnceFromTheEnd) {
    struct Case {
        const char* what;
        test::Mp3Layout layout;
    };
    const std::vector<Case> cases = {
        {"2 MB of APE tags whose footers give wrong sizes",
         {.id3v1 = true, .madeRate = 22050, .moreTags = test::apeTagsWithWrongSizes(32'768)}},
        {"16,000 Lyrics3v2 tags", {.id3v1 = true, .madeRate = 22050, .moreTags = test::lyrics3Tags(16'000)}},
        {"an APE tag without a header whose footer gives a possible but wrong size",
         {.apeBytes = 2'000, .madeRate = 22050, .apeWithoutHeader = true, .apeSizeOff = 100'000}},
        {"2 MB of APE footers announcing headers that are not there",
         {.madeRate = 22050, .moreTags = test::apeFootersAlone(65'536)}},
        {"2 MB of APE tags with pictures",
         {.id3v1 = true, .madeRate = 22050, .moreTags = test::apeTags(16, 128 * 1024)}},
        {"2 MB of APE footers that each give the size and count of the same items",
         {.madeRate = 22050, .moreTags = test::apeFootersOverTheSameItems(2 << 20)}},
        {"8 MB of APE footers announcing headers that are not there",
         {.madeRate = 22050, .moreTags = test::apeFootersAlone(262'144)}},
        {"an APE tag whose footer gives a wrong size before an APE tag of more than 1 MiB and a lone footer",
         {.apeBytes = 200'000,
          .madeRate = 22050,
          .apeSizeOff = 64,
          .moreTags = test::apeTags(1, 1'200'000) + test::apeFootersAlone(1)}},
        {"an APE tag of more than 1 MiB whose footer gives a wrong size",
         {.apeBytes = 1'200'000, .madeRate = 22050, .apeSizeOff = 64}},
    };
    const long frame = 2 * 576;  // one frame of the file in output frames
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = env.home / "tagged.mp3";
        ASSERT_GT(test::writeLongMp3(file, 2, c.layout), 0);
        const long long tags = static_cast<long long>(c.layout.moreTags.size() + c.layout.apeBytes);
        // What may be read of the file's end: all of it, up to its last 4 MiB.
        const auto readable = static_cast<std::size_t>(std::min<std::uintmax_t>(fs::file_size(file), 4 << 20));
        const auto before = Mpg123Handle::readsOnThisThreadForTesting();
        std::unique_ptr<Mp3Decoder> decoder;
        std::size_t allocated = 0;
        {
            test::ThreadAllocations allocations;
            decoder = Mp3Decoder::open(file, 44100, 2);
            allocated = allocations.bytes();
        }
        const auto after = Mpg123Handle::readsOnThisThreadForTesting();
        ASSERT_TRUE(decoder);
        EXPECT_LE(after.calls - before.calls, 40);
        EXPECT_LE(after.bytes - before.bytes, 2 * tags + 512 * 1024);
        EXPECT_LE(after.items - before.items, tags / 8);
        if (test::ThreadAllocations::counted()) {
            EXPECT_LE(allocated, readable + 512 * 1024);
        }
        const long first = decoder->length();
        ASSERT_TRUE(decoder->scan());
        const long scanned = decoder->length();
        EXPECT_GE(first, scanned - frame);
        EXPECT_NEAR(first, scanned, scanned / 5);
    }
}
