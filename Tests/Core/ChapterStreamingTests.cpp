#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "Audio/AudioTrack.h"
#include "Audio/DecodedStream.h"
#include "Services/AudioFileService.h"
#include "Services/AudioPlayerService.h"
#include "Support/Core/CoreTest.h"
#include "Support/Core/LongMp3.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

class ChapterStreaming : public test::CoreTest {};

TEST_F(ChapterStreaming, ALongChapterKnowsItsLengthPlaysFromASeekAndEnds) {
    auto& files = AudioFileService::shared();
    files.createAudioFolderIfNeeded();
    const double seconds = test::writeLongMp3(*files.audioFolderURL() / "b_long", 20);
    ASSERT_GT(seconds, 20 * 60 - 1);
    auto& player = AudioPlayerService::shared();
    player.loadAudio(std::string("b_long"));
    ASSERT_TRUE(player.isLoaded());
    // The file has no header frame: the first length is the decoder's estimate, then its count.
    EXPECT_NEAR(player.duration.value(), seconds, 30.0);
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

TEST_F(ChapterStreaming, TheBufferStaysBoundedWhileNothingReadsIt) {
    const auto file = env.home / "long.mp3";
    ASSERT_GT(test::writeLongMp3(file, 5), 0);
    auto stream = DecodedStream::open(file, 44100, 2);
    ASSERT_TRUE(stream);
    // Decoding stops once the buffer is full: a few seconds, not the file.
    ASSERT_TRUE(stream->waitFor(44100 * 3, 10));
    long held = 0;
    for (int i = 0; i < 20; ++i) {
        held = stream->read([](const DecodedStream::Window& w) { return w.count; });
        if (held >= 44100 * 4) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LE(held, 44100 * 4);
    EXPECT_FALSE(stream->waitFor(44100 * 10, 0.2)) << "nothing decoded past the buffer";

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
