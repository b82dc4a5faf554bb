/*
 * Tests the sound catalogue, the shared noise mixer and the shared countdown, with time driven by
 * a test environment. The mixer keeps one player per sound id in its players map, and the tests
 * inspect that map directly. The countdown test logs onTick and onFinish while advancing virtual
 * seconds. Both services are shared instances, so MixerFixture stops all noises around each test
 * and the countdown test restores its callbacks and 1800 seconds at the end.
 */
#include <gtest/gtest.h>

#include "Audio/LoopingSound.h"
#include "Io/Bundle.h"
#include "Services/CountdownManager.h"
#include "Services/MultiAudioService.h"
#include "Services/NoiseCatalogue.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {
// Shapes an entry like a catalogue one: id, name and audio all equal the loop name and the icon is
// "ic_" plus it, so calls differ only in loop and volume.
NoiseModel noise(const std::string& audio, float volume) { return NoiseModel{audio, "ic_" + audio, audio, audio, volume}; }

// Stops all noises on construction and on destruction, so players left by another test, or by an
// assertion that returned early, never reach the next test.
struct MixerFixture {
    test::TestEnvironment env;
    MultiAudioService& mixer = MultiAudioService::shared();
    MixerFixture() { mixer.stopAllNoises(); }
    ~MixerFixture() { mixer.stopAllNoises(); }
};
}  // namespace

TEST(NoiseCatalogue, HoldsTwentyOneLoopsWithIconsAtFullVolume) {
    const auto& all = noiseCatalogue();
    ASSERT_EQ(all.size(), 21u);
    EXPECT_EQ(all.front().idNoise, "rain");
    EXPECT_EQ(all[10].nameNoise, "supermarket");
    EXPECT_EQ(all.back().nameNoise, "Hair dryer");
    for (const auto& n : all) {
        EXPECT_EQ(n.audio, n.idNoise);
        EXPECT_EQ(n.icon, "ic_" + n.idNoise);
        EXPECT_EQ(n.volume, 1.0f);
        EXPECT_TRUE(Bundle::main().path(n.audio, "mp3")) << n.audio;
    }
}

TEST(MultiAudioService, PlaysEachSoundOnceAtTheFirstVolumeUntilStopped) {
    MixerFixture f;
    f.mixer.playNoises({}, true);
    EXPECT_TRUE(f.mixer.players.empty());

    // A missing loop is skipped; a sound listed twice shares one player at the first volume.
    f.mixer.playNoises({noise("rain", 0.5f), noise("nowhere", 1), noise("wind", 0.2f), noise("rain", 0.9f)}, true);
    ASSERT_EQ(f.mixer.players.size(), 2u);
    auto* rain = f.mixer.players.at("rain").get();
    EXPECT_TRUE(rain->isPlaying());
    EXPECT_EQ(rain->numberOfLoops(), -1);
    EXPECT_FLOAT_EQ(rain->volume(), 0.5f);
    EXPECT_FLOAT_EQ(f.mixer.players.at("wind")->volume(), 0.2f);

    // Again with other volumes: nothing restarts, nothing doubles, the volumes stay.
    rain->stop();  // a player that stopped is told to play again
    f.mixer.playNoises({noise("rain", 1), noise("wind", 1)}, true);
    EXPECT_EQ(f.mixer.players.at("rain").get(), rain);
    EXPECT_TRUE(rain->isPlaying());
    EXPECT_FLOAT_EQ(rain->volume(), 0.5f);

    f.mixer.stopAllNoises();
    EXPECT_TRUE(f.mixer.players.empty());
    // Once the map has been emptied, the next play creates a new player and so takes the new
    // volume, 1.0 instead of the earlier 0.5.
    f.mixer.playNoises({noise("rain", 1)}, true);
    EXPECT_FLOAT_EQ(f.mixer.players.at("rain")->volume(), 1.0f);
    f.mixer.stopAllNoises();
    f.mixer.stopAllNoises();  // nothing playing: nothing happens
    EXPECT_TRUE(f.mixer.players.empty());
}

TEST(MultiAudioService, AFileThatIsNotAudioIsSkippedWithALine) {
    MixerFixture f;
    test::ConsoleCapture console;
    // AppInfo goes through playNoises as a plain entry; the explicit "json" extension given to
    // playNoise then finds the file, which must fail as audio, leaving a console line and no
    // player.
    f.mixer.playNoises({noise("AppInfo", 1), noise("rain", 1)}, true);  // AppInfo.json is in the bundle
    f.mixer.playNoise(noise("AppInfo", 1), "json", true);
    EXPECT_TRUE(console.contains("Audio error: "));
    EXPECT_EQ(f.mixer.players.size(), 1u);
}

TEST(CountdownManager, CountsDownThenStopsTheNoisesOneSecondAfterZero) {
    MixerFixture f;
    auto& countdown = CountdownManager::shared();
    std::vector<std::string> log;
    countdown.onTick = [&](double remaining, double total) {
        log.push_back(CountdownManager::format(remaining) + "/" + CountdownManager::format(total));
    };
    countdown.onFinish = [&] { log.push_back("finished"); };

    // Sixty seconds with 59 advanced leaves one; the log shows remaining over total as hours,
    // two-digit minutes and two-digit seconds.
    countdown.setCountdownTime(60);
    f.mixer.playNoises({noise("rain", 1)}, true);
    countdown.startCountdown();
    f.env.advance(59);
    EXPECT_EQ(log.back(), "0:00:01/0:01:00");
    countdown.invalidateTimer();  // a stop keeps the second it reached
    f.env.advance(10);
    EXPECT_EQ(countdown.remainingTime, 1);
    // Ten idle seconds after invalidateTimer left remainingTime at 1, so this start resumes from
    // there.
    countdown.startCountdown();
    f.env.advance(1);
    EXPECT_EQ(log.back(), "0:00:00/0:01:00");
    // The tick that reaches zero leaves the players in place; only the following tick fires
    // onFinish, stops the noises and ends counting.
    EXPECT_FALSE(f.mixer.players.empty());
    f.env.advance(1);
    EXPECT_EQ(log.back(), "finished");
    EXPECT_TRUE(f.mixer.players.empty());
    EXPECT_FALSE(countdown.isCounting());
    f.env.advance(5);
    EXPECT_EQ(log.back(), "finished");
    // Five more seconds bring no second finish, so the timer does not keep running after it has
    // finished.
    EXPECT_EQ(std::count(log.begin(), log.end(), "finished"), 1);

    // A countdown set to zero ends on its first tick.
    countdown.setCountdownTime(0);
    countdown.startCountdown();
    f.env.advance(1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "finished"), 2);

    // 1800.9 shows as 0:30:00, so fractions of a second are dropped, and 39300 shows as 10:55:00
    // with the hours unpadded.
    for (auto [seconds, text] : {std::pair{5400.0, "1:30:00"}, {39300.0, "10:55:00"}, {0.0, "0:00:00"}, {1800.9, "0:30:00"}})
        EXPECT_EQ(CountdownManager::format(seconds), text);
    // Cleared because the callbacks capture this test's locals while the countdown outlives the
    // test.
    countdown.onTick = nullptr;
    countdown.onFinish = nullptr;
    countdown.setCountdownTime(1800);
}
