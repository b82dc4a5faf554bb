#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include "Audio/AudioDevice.h"
#include "Audio/AudioTrack.h"
#include "Io/Bundle.h"
#include "Services/AudioFileService.h"
#include "Services/AudioPlayerService.h"
#include "Services/MultiAudioService.h"
#include "Support/Core/TestEnvironment.h"

#include <fstream>
#include <iterator>

using namespace vireloom;

namespace {

// A chapter file in the store, the player and the noise mixer at rest, the output closed.
struct IdleFixture {
    test::TestEnvironment env;
    AudioPlayerService& player = AudioPlayerService::shared();
    MultiAudioService& noises = MultiAudioService::shared();
    IdleFixture() {
        player.stopAudio();
        noises.stopAllNoises();
        AudioDevice::deactivate();
        auto path = Bundle::main().path("chapter_0", "mp3");
        std::ifstream in(*path, std::ios::binary);
        AudioFileService::shared().saveAudio({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
                                             "b_c0");
    }
    ~IdleFixture() {
        player.stopAudio();
        noises.stopAllNoises();
    }
    NoiseModel noise(const std::string& audio) {
        NoiseModel n;
        n.audio = audio;
        n.volume = 0.5f;
        return n;
    }
    // Advances virtual time past every wait that is pending now.
    void settle() { env.advance(AudioDevice::kIdleSeconds + 0.1); }
};

}  // namespace

TEST(AudioOutput, ClosesAFewSecondsAfterTheLastSoundStopsAndThenNothingWaits) {
    IdleFixture f;
    EXPECT_FALSE(AudioDevice::isActive());
    f.player.loadAudio(std::string("b_c0"));
    f.player.playAudio();
    f.noises.playNoises({f.noise("rain"), f.noise("bird"), f.noise("bon_fire")}, true);
    ASSERT_TRUE(AudioDevice::isActive());
    ASSERT_EQ(Mix_Playing(-1), 3);
    ASSERT_TRUE(f.env.runUntil([&] { return f.player.player->currentTime() > 0.05; }));

    // Stopping the noises alone keeps the output for the chapter.
    f.noises.stopAllNoises();
    f.settle();
    EXPECT_TRUE(AudioDevice::isActive());

    f.player.stopAudio();
    f.env.advance(AudioDevice::kIdleSeconds - 0.5);
    EXPECT_TRUE(AudioDevice::isActive()) << "a short pause keeps the output";
    f.env.advance(0.6);
    EXPECT_FALSE(AudioDevice::isActive());
    EXPECT_FALSE(f.env.scheduler->nextDue()) << "nothing left to fire while nothing plays";
}

TEST(AudioOutput, APausedChapterLetsTheOutputGoAndPlaysOnWhereItWas) {
    IdleFixture f;
    f.player.loadAudio(std::string("b_c0"));
    f.player.playAudio();
    ASSERT_TRUE(f.env.runUntil([&] { return f.player.player->currentTime() > 0.3; }));
    f.player.pauseAudio();
    const double paused = f.player.player->currentTime();
    f.settle();
    EXPECT_FALSE(AudioDevice::isActive());
    EXPECT_FALSE(f.env.scheduler->nextDue());

    f.player.playAudio();  // opens it again
    EXPECT_TRUE(AudioDevice::isActive());
    ASSERT_TRUE(f.env.runUntil([&] { return f.player.player->currentTime() > paused + 0.1; }));
    EXPECT_LT(f.player.player->currentTime(), paused + 2.0);

    // A noise played after the output closed is heard again.
    f.player.stopAudio();
    f.settle();
    ASSERT_FALSE(AudioDevice::isActive());
    f.noises.playNoise(f.noise("rain"), "mp3", true);
    EXPECT_TRUE(AudioDevice::isActive());
    EXPECT_EQ(Mix_Playing(-1), 1);
    f.settle();
    EXPECT_TRUE(AudioDevice::isActive()) << "a looping noise keeps the output";
}
