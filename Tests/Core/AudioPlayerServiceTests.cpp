#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "Platform/AudioDevice.h"
#include "Platform/AudioTrack.h"
#include "Platform/Bundle.h"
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

// A silent 16-bit mono WAV of the given length at 8 kHz.
std::vector<unsigned char> wavBytes(double seconds) {
    const std::uint32_t rate = 8000;
    const auto dataSize = static_cast<std::uint32_t>(seconds * rate) * 2;
    std::vector<unsigned char> out;
    auto text = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(t[i]));
    };
    auto le = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    text("RIFF");
    le(36 + dataSize, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2);  // PCM
    le(1, 2);  // mono
    le(rate, 4);
    le(rate * 2, 4);
    le(2, 2);
    le(16, 2);
    text("data");
    le(dataSize, 4);
    out.resize(out.size() + dataSize, 0);
    return out;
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

TEST(AudioPlayerService, LengthsAreTrueWhateverRateTheOutputRuns) {
    test::TestEnvironment env;
    // The output was granted 48 kHz rather than the 44.1 kHz asked for.
    AudioDevice::setRequestedFrequency(48000);
    ASSERT_TRUE(AudioDevice::activate());
    ASSERT_EQ(AudioDevice::frequency(), 48000);
    AudioFileService::shared().saveAudio(wavBytes(3.0), "b_wav");

    auto& player = AudioPlayerService::shared();
    player.loadAudio(std::string("b_wav"));
    ASSERT_TRUE(player.isLoaded());
    EXPECT_NEAR(player.duration.value(), 3.0, 0.01);
    player.stopAudio();
}
