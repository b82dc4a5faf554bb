#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Audio/AudioDevice.h"
#include "Audio/AudioTrack.h"
#include "Audio/Mp3Decoder.h"
#include "Io/Bundle.h"
#include "Platform/NowPlayingInfoCenter.h"
#include "Services/AudioFileService.h"
#include "Services/AudioPlayerService.h"
#include "Services/MiniPlayerControl.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {

std::vector<unsigned char> resourceBytes(const std::string& name) {
    auto path = Bundle::main().path(name, "mp3");
    EXPECT_TRUE(path) << name;
    std::ifstream in(*path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shared player of a fresh world and two chapter files in the store.
struct PlayerFixture {
    test::TestEnvironment env;
    AudioPlayerService& player = AudioPlayerService::shared();
    PlayerFixture() {
        AudioFileService::shared().saveAudio(resourceBytes("chapter_0"), "b_c0");
        AudioFileService::shared().saveAudio(resourceBytes("chapter_1"), "b_c1");
    }
    double rate() const { return NowPlayingInfoCenter::shared().nowPlayingInfo.value().value().playbackRate.value(); }
};

}  // namespace

TEST(AudioPlayerService, LoadsPlaysPausesResumesAndStops) {
    PlayerFixture f;
    auto& p = f.player;
    p.playAudio();  // nothing loaded: nothing happens
    EXPECT_FALSE(p.isPlaying.value());
    EXPECT_FALSE(NowPlayingInfoCenter::shared().nowPlayingInfo.value());

    p.loadAudio("b_c0");
    ASSERT_TRUE(p.isLoaded());
    const double length = p.duration.value();
    EXPECT_GT(length, 1.0);
    EXPECT_FALSE(p.isPlaying.value());  // loading does not start it

    p.playAudio();
    EXPECT_TRUE(p.isPlaying.value());
    EXPECT_EQ(f.rate(), 1.0);
    // The position timer publishes the real position every half second.
    ASSERT_TRUE(f.env.runUntil([&] { return p.player->currentTime() > 0.05; }));
    f.env.advance(0.5);
    const double heard = p.currentTime.value();
    EXPECT_GT(heard, 0.0);

    p.pauseAudio();
    EXPECT_FALSE(p.isPlaying.value());
    EXPECT_EQ(f.rate(), 0.0);
    EXPECT_EQ(NowPlayingInfoCenter::shared().nowPlayingInfo.value()->elapsedPlaybackTime, heard);
    const double frozen = p.player->currentTime();
    f.env.advance(2);
    EXPECT_EQ(p.player->currentTime(), frozen);

    p.playAudio();  // resumes where it paused, and the timer runs again
    EXPECT_GE(p.player->currentTime(), frozen);
    EXPECT_LT(p.player->currentTime(), frozen + 0.5);
    ASSERT_TRUE(f.env.runUntil([&] { return p.player->currentTime() > frozen + 0.05; }));
    f.env.advance(0.5);
    EXPECT_GT(p.currentTime.value(), frozen);

    // A new load while playing stops first, then shows the new length, paused.
    std::vector<std::string> seen;
    DisposeBag bag;
    bag.insert(p.isPlaying.asObservable().skip(1).subscribe([&](bool v) { seen.push_back(v ? "playing" : "stopped"); }));
    bag.insert(p.currentTime.asObservable().skip(1).subscribe([&](double t) { seen.push_back("time " + std::to_string(int(t))); }));
    bag.insert(p.duration.asObservable().skip(1).subscribe([&](double d) { seen.push_back(d > 0 ? "length" : "length 0"); }));
    p.loadAudio("b_c1");
    EXPECT_EQ(seen, (std::vector<std::string>{"stopped", "time 0", "length 0", "length"}));
    EXPECT_NE(p.duration.value(), length);
    EXPECT_FALSE(p.isPlaying.value());
    EXPECT_EQ(p.fileName, "b_c1");

    p.stopAudio();
    EXPECT_FALSE(p.isLoaded());
    EXPECT_EQ(p.duration.value(), 0.0);
    EXPECT_EQ(p.currentTime.value(), 0.0);
    EXPECT_FALSE(p.fileName);
    EXPECT_EQ(NowPlayingInfoCenter::shared().nowPlayingInfo.value()->elapsedPlaybackTime, 0.0);
}

TEST(AudioPlayerService, UnplayableNamesLeaveThePlayerEmpty) {
    PlayerFixture f;
    AudioFileService::shared().saveAudio({'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}, "b_bad");
    struct Case {
        std::optional<std::string> name;
        std::string line;
    };
    const Case cases[] = {
        {"b_missing", "❌ No audio found at: "},
        {"b_bad", "Error load local audio: "},
        {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.value_or("(none)"));
        f.player.loadAudio("b_c0");
        f.player.playAudio();
        test::ConsoleCapture console;
        f.player.loadAudio(c.name);
        EXPECT_FALSE(f.player.isLoaded());
        EXPECT_FALSE(f.player.isPlaying.value());
        EXPECT_EQ(f.player.duration.value(), 0.0);
        EXPECT_EQ(f.player.fileName, c.name);  // kept even when loading failed
        if (!c.line.empty()) {
            EXPECT_TRUE(console.contains(c.line)) << console.text();
        }
        f.player.playAudio();
        f.player.pauseAudio();
        EXPECT_FALSE(f.player.isPlaying.value());
    }
}

TEST(AudioPlayerService, AChosenSpeedAppliesToEveryLaterFile) {
    PlayerFixture f;
    f.player.setSpeed(1.5f);  // nothing loaded yet: only remembered
    for (const char* name : {"b_c0", "b_c1"}) {
        f.player.loadAudio(std::string(name));
        EXPECT_FLOAT_EQ(f.player.player->rate(), 1.5f);
    }
    f.player.setSpeed(0.75f);
    EXPECT_FLOAT_EQ(f.player.player->rate(), 0.75f);
}

TEST(AudioPlayerService, TheEndOfAFileAdvancesThePlaylistBeforeSignalling) {
    PlayerFixture f;
    struct Playlist : MiniPlayerControl {
        std::vector<std::string>* log;
        void playNextChapter() override {
            auto& p = AudioPlayerService::shared();
            log->push_back("advance after stop: loaded=" + std::to_string(p.isLoaded()) +
                           " time=" + std::to_string(int(p.currentTime.value())));
            p.loadAudio("b_c1");
            p.playAudio();
        }
    };
    std::vector<std::string> log;
    auto playlist = std::make_shared<Playlist>();
    playlist->log = &log;
    MiniPlayerControl::setShared(playlist);
    DisposeBag bag;
    bag.insert(f.player.didFinish.subscribe([&](const std::string& name) {
        log.push_back("finished, now " + name + (f.player.isPlaying.value() ? " playing" : " paused"));
    }));

    f.player.loadAudio("b_c0");
    f.player.seek(f.player.duration.value() - 0.15);
    f.player.playAudio();
    ASSERT_TRUE(f.env.runUntil([&] { return log.size() == 2; }));
    EXPECT_EQ(log, (std::vector<std::string>{"advance after stop: loaded=0 time=0", "finished, now b_c1 playing"}));

    // Pausing just before the end holds the file: no end, no signal.
    log.clear();
    f.player.seek(f.player.duration.value() - 0.15);
    f.player.pauseAudio();
    // The output asks for 1024 frames a block: 20 blocks run well past the 0.15 s left.
    const std::uint64_t blocks = AudioTrack::outputBlocks();
    ASSERT_TRUE(f.env.runUntil([&] { return AudioTrack::outputBlocks() >= blocks + 20; }));
    EXPECT_TRUE(log.empty());
}

TEST(AudioPlayerService, LengthsAndPositionsAreTrueWhateverRateTheOutputRuns) {
    test::TestEnvironment env;
    // The output runs at 48 kHz rather than the usual 44.1 kHz.
    AudioDevice::setRequestedFrequency(48000);
    ASSERT_TRUE(AudioDevice::activate());
    ASSERT_EQ(AudioDevice::frequency(), 48000);
    AudioFileService::shared().saveAudio(resourceBytes("chapter_0"), "b_c0");
    // The file's own length, decoded at its own rate (16 kHz mono).
    auto native = Mp3Decoder::open(*Bundle::main().path("chapter_0", "mp3"), 16000, 1);
    ASSERT_TRUE(native);
    native->scan();
    const double seconds = static_cast<double>(native->length()) / 16000;

    auto& player = AudioPlayerService::shared();
    player.loadAudio(std::string("b_c0"));
    ASSERT_TRUE(player.isLoaded());
    EXPECT_NEAR(player.duration.value(), seconds, 0.05);
    player.seek(seconds / 2);
    EXPECT_NEAR(player.currentTime.value(), seconds / 2, 0.01);
    player.playAudio();
    ASSERT_TRUE(env.runUntil([&] { return player.player->currentTime() > seconds / 2 + 0.1; }));
    player.stopAudio();
}
