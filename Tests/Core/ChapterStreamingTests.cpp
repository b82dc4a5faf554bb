#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <fstream>
#include <thread>
#include <vector>

#include "Audio/AudioTrack.h"
#include "Audio/DecodedStream.h"
#include "Audio/Mp3Decoder.h"
#include "Services/AudioFileService.h"
#include "Services/AudioPlayerService.h"
#include "Support/Core/CoreTest.h"
#include "Support/Core/LongMp3.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {

// Holds every scan at its first read while alive, so a test sees what goes on while one is under way.
// Should anything wait for a held scan, the hold is let go after a deadline and `waitedFor` says so:
// a failure rather than a hang.
class HeldScans {
public:
    HeldScans() {
        Mp3Decoder::holdScansForTesting(true);
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!changed_.wait_for(lock, std::chrono::seconds(60), [&] { return done_; })) {
                waitedFor_ = true;
                Mp3Decoder::holdScansForTesting(false);
            }
        });
    }
    ~HeldScans() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        watchdog_.join();
        Mp3Decoder::holdScansForTesting(false);
    }
    bool waitedFor() {
        std::lock_guard lock(mutex_);
        return waitedFor_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    bool waitedFor_ = false;
    std::thread watchdog_;
};

// Time the calling thread has spent on a CPU: what a step costs it whatever else the machine runs.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

class ChapterStreaming : public test::CoreTest {
protected:
    // Waits until `count` scans are held; true when they are.
    bool scansHeld(int count) {
        return env.runUntil([count] { return Mp3Decoder::scansHeldForTesting() == count; });
    }
    bool threadsEndTo(int count) {
        return env.runUntil([count] { return DecodedStream::threadsRunning() <= count; });
    }
};

TEST_F(ChapterStreaming, ALongChapterKnowsItsLengthPlaysFromASeekAndEnds) {
    auto& files = AudioFileService::shared();
    files.createAudioFolderIfNeeded();
    const double seconds = test::writeLongMp3(*files.audioFolderURL() / "b_long", 20);
    ASSERT_GT(seconds, 20 * 60 - 1);
    auto& player = AudioPlayerService::shared();
    player.loadAudio(std::string("b_long"));
    ASSERT_TRUE(player.isLoaded());
    // The file has no header frame: the first length comes from its size at its constant bit rate,
    // then from the scan's count of frames.
    EXPECT_NEAR(player.duration.value(), seconds, 0.1);
    ASSERT_TRUE(env.runUntil([&] { return std::abs(player.duration.value() - seconds) < 0.1; }));

    player.playAudio();
    player.seek(15 * 60);
    EXPECT_DOUBLE_EQ(player.currentTime.value(), 15 * 60);
    ASSERT_TRUE(player.player->waitUntilReady(10));
    ASSERT_TRUE(env.runUntil([&] { return player.player->currentTime() > 15 * 60 + 0.2; }));
    EXPECT_LT(player.player->currentTime(), 15 * 60 + 5);

    // Near the end it plays out and reports the end once.
    int finished = 0;
    DisposeBag bag;
    bag.insert(player.didFinish.subscribe([&](const std::string&) { ++finished; }));
    player.seek(player.duration.value() - 0.3);
    ASSERT_TRUE(env.runUntil([&] { return finished == 1; }));
    EXPECT_FALSE(player.isLoaded());
}

// The length shown as a chapter loads is its real one wherever the file tells it: a constant bit rate
// from its bit rate and the bytes of audio, however its frames are padded and whatever tags surround
// them (a cover picture in an ID3v2 tag, APE, Lyrics3 and ID3v1 tags, an APE tag whose footer gives a
// wrong size), and a variable one from its Xing, LAME or VBRI header, the file's first frame or after a
// tag. Only a variable bit rate without a header is an estimate until the scan has counted its frames,
// and so is a file whose header claims a count its bytes cannot hold (or none): it is not believed. Each
// is held against the file decoded to its end. Whatever the header says, opening the file, a seek to
// the middle of the length shown and the chapter's load on the main thread each stay far below 50 ms of
// that thread's time (under 2 ms here: the limit is left loose for a busy machine; the chapter audio
// benchmark holds the load to its floor).
TEST_F(ChapterStreaming, TheLengthShownAtLoadIsTheDecodedOne) {
    using Header = test::Mp3Layout::Header;
    constexpr std::size_t kPicture = 100'000;  // an ID3v2 tag's bytes (half a minute of this audio)
    constexpr std::size_t kApe = 20'000;
    constexpr std::size_t kLyrics = 8'000;
    constexpr std::uint32_t kHuge = 0xFFFFFFFF;
    const std::filesystem::path otherBitRate = VIRELOOM_SOURCE_DIR "/tools/devbackend/sample_speech.mp3";
    struct Case {
        const char* what;
        test::Mp3Layout layout;
        bool knownAtLoad;  // else an estimate, within a fifth
    };
    const std::vector<Case> cases = {
        {"constant bit rate, no tags", {}, true},
        {"constant bit rate, an ID3v2 tag with a picture", {.id3v2Bytes = kPicture}, true},
        {"constant bit rate, ID3v2 and ID3v1 tags", {.id3v2Bytes = kPicture, .id3v1 = true}, true},
        {"constant bit rate, ID3v2, APE and ID3v1 tags", {.id3v2Bytes = kPicture, .apeBytes = kApe, .id3v1 = true},
         true},
        {"constant bit rate, an APE tag alone", {.apeBytes = kApe}, true},
        {"constant bit rate, Info header and tags", {.id3v2Bytes = kPicture, .id3v1 = true, .header = Header::Info},
         true},
        {"variable bit rate, Xing header and tags",
         {.id3v2Bytes = kPicture, .id3v1 = true, .otherBitRate = otherBitRate, .header = Header::Xing}, true},
        {"variable bit rate, Xing header with LAME's delay and padding",
         {.id3v2Bytes = kPicture, .otherBitRate = otherBitRate, .header = Header::XingWithLame}, true},
        {"variable bit rate, VBRI header and tags",
         {.id3v2Bytes = kPicture, .id3v1 = true, .otherBitRate = otherBitRate, .header = Header::Vbri}, true},
        {"variable bit rate, no header", {.id3v2Bytes = kPicture, .otherBitRate = otherBitRate}, false},
        // Frames of 104 and 105 bytes in turn.
        {"padded constant bit rate at 22.05 kHz, no tags", {.madeRate = 22050}, true},
        {"padded constant bit rate at 44.1 kHz, no tags", {.madeRate = 44100}, true},
        {"padded constant bit rate at 22.05 kHz, ID3v2 and ID3v1 tags",
         {.id3v2Bytes = kPicture, .id3v1 = true, .madeRate = 22050}, true},
        {"padded constant bit rate at 44.1 kHz, ID3v2, Lyrics3, APE and ID3v1 tags",
         {.id3v2Bytes = kPicture, .apeBytes = kApe, .id3v1 = true, .madeRate = 44100, .lyrics3Bytes = kLyrics}, true},
        {"padded constant bit rate at 22.05 kHz, Lyrics3 and ID3v1 tags",
         {.id3v1 = true, .madeRate = 22050, .lyrics3Bytes = kLyrics}, true},
        {"padded constant bit rate at 44.1 kHz, a Lyrics3 tag alone", {.madeRate = 44100, .lyrics3Bytes = kLyrics},
         true},
        {"padded constant bit rate at 22.05 kHz, an APE tag whose footer gives a wrong size",
         {.apeBytes = kApe, .madeRate = 22050, .apeSizeBad = true}, true},
        {"padded constant bit rate at 44.1 kHz, Info header as the first frame",
         {.header = Header::Info, .madeRate = 44100}, true},
        {"variable bit rate, Xing header as the first frame", {.otherBitRate = otherBitRate, .header = Header::Xing},
         true},
        {"variable bit rate, VBRI header as the first frame", {.otherBitRate = otherBitRate, .header = Header::Vbri},
         true},
        // Counts no file of these bytes can hold, or none.
        {"a Xing header claiming 2^32 - 1 frames, the first frame",
         {.header = Header::Xing, .headerFrames = kHuge, .madeRate = 22050}, false},
        {"a Xing header claiming 2^32 - 1 frames, after a tag",
         {.id3v2Bytes = kPicture, .header = Header::Xing, .headerFrames = kHuge, .madeRate = 44100}, false},
        {"a Xing header claiming no frames", {.id3v2Bytes = kPicture, .header = Header::Xing, .headerFrames = 0,
                                              .madeRate = 22050},
         false},
        {"a VBRI header claiming 2^32 - 1 frames, the first frame",
         {.header = Header::Vbri, .headerFrames = kHuge, .madeRate = 22050}, false},
        {"a VBRI header claiming 2^32 - 1 frames, after a tag",
         {.id3v2Bytes = kPicture, .header = Header::Vbri, .headerFrames = kHuge, .madeRate = 44100}, false},
        {"a VBRI header claiming no frames", {.header = Header::Vbri, .headerFrames = 0, .madeRate = 44100}, false},
    };
    auto& files = AudioFileService::shared();
    files.createAudioFolderIfNeeded();
    auto& player = AudioPlayerService::shared();
    const auto file = *files.audioFolderURL() / "b_tagged";
    // The output opened and the decoder library started, as after the app's first sound.
    ASSERT_GT(test::writeLongMp3(file, 0.1), 0);
    player.loadAudio(std::string("b_tagged"));
    player.stopAudio();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int rate = c.layout.madeRate > 0 ? c.layout.madeRate : 16000;
        const double frame = (rate >= 32000 ? 1152.0 : 576.0) / rate;  // seconds of one MPEG frame
        ASSERT_GT(test::writeLongMp3(file, c.layout.madeRate > 0 ? 2 : 3, c.layout), 0);
        double decoded = 0;
        {
            auto decoder = Mp3Decoder::open(file, 44100, 2);
            ASSERT_TRUE(decoder);
            std::vector<std::int16_t> samples(4096 * 2);
            long frames = 0;
            while (const auto got = decoder->read(samples.data(), 4096)) frames += static_cast<long>(got);
            decoded = static_cast<double>(frames) / 44100;
        }
        {
            const double openStart = threadCpuMs();
            auto decoder = Mp3Decoder::open(file, 44100, 2);
            EXPECT_LE(threadCpuMs() - openStart, 50) << "opening the file";
            ASSERT_TRUE(decoder);
            const double seekStart = threadCpuMs();
            EXPECT_TRUE(decoder->seek(decoder->length() / 2));
            EXPECT_LE(threadCpuMs() - seekStart, 50) << "a seek to the middle";
        }
        {
            HeldScans held;
            const double loadStart = threadCpuMs();
            player.loadAudio(std::string("b_tagged"));
            EXPECT_LE(threadCpuMs() - loadStart, 50) << "the chapter's load on the main thread";
            ASSERT_TRUE(player.isLoaded());
            EXPECT_FALSE(player.player->durationIsExact());
            if (c.knownAtLoad)
                EXPECT_NEAR(player.duration.value(), decoded, frame);
            else
                EXPECT_NEAR(player.duration.value(), decoded, decoded * 0.2);
        }
        ASSERT_TRUE(env.runUntil([&] { return player.player->durationIsExact(); }));
        EXPECT_TRUE(env.runUntil([&] { return std::abs(player.duration.value() - decoded) <= frame; }))
            << player.duration.value() << " after the scan, " << decoded << " decoded";
        player.stopAudio();
    }
}

TEST_F(ChapterStreaming, TheBufferStaysBoundedWhileNothingReadsIt) {
    const auto file = env.home / "long.mp3";
    ASSERT_GT(test::writeLongMp3(file, 5), 0);
    auto stream = DecodedStream::open(file, 44100, 2);
    ASSERT_TRUE(stream);
    // Decoding stops once the buffer is full: a few seconds, not the file.
    ASSERT_TRUE(stream->waitUntilFullForTesting(10));
    const auto held = stream->read([](const DecodedStream::Window& w) { return std::pair(w.count, w.ended); });
    EXPECT_GE(held.first, 44100 * 3);
    EXPECT_LE(held.first, 44100 * 4) << "decoded past the buffer";
    EXPECT_FALSE(held.second);

    // A seek drops what is held and decodes from there.
    stream->seek(44100 * 200);
    ASSERT_TRUE(stream->waitFor(44100 * 200, 10));
    EXPECT_EQ(stream->read([](const DecodedStream::Window& w) { return w.first; }), 44100 * 200);
}

TEST_F(ChapterStreaming, ANonMp3FileIsRefusedWithAReason) {
    const auto file = env.home / "not.mp3";
    std::ofstream(file) << "not audio at all";
    std::string error;
    EXPECT_FALSE(AudioTrack::open(file, &error));
    EXPECT_FALSE(error.empty());
}

// Dropping a stream whose scan is under way waits for neither of its threads: the scan is told to
// stop and both end on their own, without the hold that keeps the scan in place being let go.
TEST_F(ChapterStreaming, DroppingAStreamDuringItsScanWaitsForNoThread) {
    const auto file = env.home / "long.mp3";
    ASSERT_GT(test::writeLongMp3(file, 20), 0);
    const int before = DecodedStream::threadsRunning();
    HeldScans held;
    auto stream = DecodedStream::open(file, 44100, 2);
    ASSERT_TRUE(stream);
    ASSERT_TRUE(scansHeld(1));
    EXPECT_FALSE(stream->lengthIsExact());
    long reported = 0;
    stream->setLengthHandler([&](long frames) { reported = frames; });
    stream.reset();
    EXPECT_FALSE(held.waitedFor());
    EXPECT_TRUE(threadsEndTo(before)) << "the held scan was not interrupted";
    EXPECT_EQ(Mp3Decoder::scansHeldForTesting(), 0);
    EXPECT_EQ(reported, 0);
}

// A seek while the scan is under way is answered from what is known: audio from an estimated place
// in the file, at once. After the scan the length is exact and a seek lands where it should.
TEST_F(ChapterStreaming, ASeekDuringTheScanIsAnsweredFromWhatIsKnown) {
    const auto file = env.home / "long.mp3";
    const double seconds = test::writeLongMp3(file, 20);
    ASSERT_GT(seconds, 0);
    std::shared_ptr<DecodedStream> stream;
    {
        HeldScans held;
        stream = DecodedStream::open(file, 44100, 2);
        ASSERT_TRUE(stream);
        ASSERT_TRUE(scansHeld(1));
        const long target = 44100L * 15 * 60;
        stream->seek(target);
        ASSERT_TRUE(stream->waitFor(target + 44100, 20));
        EXPECT_TRUE(stream->read([&](const DecodedStream::Window& w) {
            return w.first == target && !w.ended &&
                   std::any_of(w.data, w.data + w.count * 2, [](std::int16_t v) { return v != 0; });
        }));
        EXPECT_FALSE(stream->lengthIsExact()) << "the seek waited for the scan";
        EXPECT_FALSE(held.waitedFor());
    }
    ASSERT_TRUE(env.runUntil([&] { return stream->lengthIsExact(); }));
    EXPECT_NEAR(static_cast<double>(stream->length()) / 44100, seconds, 0.1);
    stream->seek(stream->length() - 44100 / 2);
    ASSERT_TRUE(stream->waitFor(stream->length(), 20));
    const long end = stream->read([](const DecodedStream::Window& w) { return w.ended ? w.end() : -1L; });
    EXPECT_NEAR(static_cast<double>(end), static_cast<double>(stream->length()), 44100 * 0.05);
}

// Starting a long chapter, switching to another during its scan and stopping during the next one's:
// the player waits for no decoder, and every scan left behind stops.
TEST_F(ChapterStreaming, SwitchingOrStoppingDuringAScanWaitsForNoDecoder) {
    auto& files = AudioFileService::shared();
    files.createAudioFolderIfNeeded();
    ASSERT_GT(test::writeLongMp3(*files.audioFolderURL() / "b_one", 20), 0);
    ASSERT_GT(test::writeLongMp3(*files.audioFolderURL() / "b_two", 20), 0);
    const int before = DecodedStream::threadsRunning();
    HeldScans held;
    auto& player = AudioPlayerService::shared();
    player.loadAudio(std::string("b_one"));
    player.playAudio();
    ASSERT_TRUE(scansHeld(1));
    player.loadAudio(std::string("b_two"));  // the next chapter
    player.playAudio();
    EXPECT_TRUE(player.isPlaying.value());
    // The first chapter's threads end, its scan included; the second's scan is held in its turn.
    ASSERT_TRUE(env.runUntil([&] {
        return Mp3Decoder::scansHeldForTesting() == 1 && DecodedStream::threadsRunning() <= before + 2;
    }));
    player.seek(15 * 60);
    ASSERT_TRUE(player.player->waitUntilReady(20));
    player.stopAudio();
    EXPECT_FALSE(held.waitedFor());
    EXPECT_TRUE(threadsEndTo(before));
    EXPECT_EQ(Mp3Decoder::scansHeldForTesting(), 0);
}
