/*
 * Tests the music setup screen and the white-noise picker it opens, driving both through the
 * shared mixer and countdown. The Fixture gives each test fresh stores, resets the countdown to
 * 1800 s, stops all noises and shows a recording home screen. openMusic presents a new setup
 * screen and waits for it. tap clicks and then waits 0.3 s so the button's effects land. playing
 * lists each sounding player as name@percent, and the tests compare mixes in that form. The mixer
 * and the countdown are singletons, so a running session outlives the screens, and the last test
 * depends on that.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "Audio/LoopingSound.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/NotificationPopup.h"
#include "Extensions/Palette.h"
#include "Framework/AnimatedValue.h"
#include "Framework/CollectionView.h"
#include "Framework/Window.h"
#include "Services/CountdownManager.h"
#include "Services/ModelManagerImpl.h"
#include "Services/MultiAudioService.h"
#include "Services/NoiseCatalogue.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/FreshStores.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/RecordingScreen.h"
#include "Views/Audio/ClockView.h"
#include "Views/Audio/NoiseCell.h"
#include "Views/Audio/SelectNoisePopup.h"
#include "Views/Audio/SelectNoiseView.h"
#include "Views/Audio/SelectedSoundViewController.h"
#include "Views/Audio/SetupSoundViewController.h"
#include "Views/Audio/SoundView.h"
#include "Views/Audio/TimePopup.h"

using namespace vireloom;

namespace {

struct Fixture {
    test::ScreenWidth width{393};
    test::TestEnvironment env;
    Window window;
    std::shared_ptr<test::RecordingScreen> home =
        test::RecordingScreen::make("home", std::make_shared<std::vector<std::string>>(), colorCream());
    // These refer to the same singletons the screens use, so the tests read exactly what the
    // screens changed.
    MultiAudioService& mixer = MultiAudioService::shared();
    CountdownManager& countdown = CountdownManager::shared();

    Fixture() {
        test::freshStores(env);
        countdown.setCountdownTime(1800);
        mixer.stopAllNoises();
        window.setRootViewController(home);
        window.makeKeyAndVisible();
    }
    ~Fixture() {
        countdown.setCountdownTime(1800);
        mixer.stopAllNoises();
    }
    std::shared_ptr<SetupSoundViewController> openMusic() {
        auto music = SetupSoundViewController::make();
        home->present(music, false);
        env.advance(0.5);
        return music;
    }
    void tap(QAbstractButton* button) {
        button->click();
        env.advance(0.3);
    }
    std::vector<std::string> playing() const {
        std::vector<std::string> out;
        for (auto& [name, p] : mixer.players)
            if (p->isPlaying()) out.push_back(name + "@" + std::to_string(int(p->volume() * 100)));
        return out;
    }
};

}  // namespace

TEST(SetupSoundViewController, StartsResumesAndStopsTheSession) {
    Fixture f;
    auto music = f.openMusic();
    EXPECT_EQ(music->startStopBtn()->text(), "Start");
    EXPECT_FALSE(music->selectNoiseView()->emptyView()->isVisibleTo(music->view()));
    test::saveGalleryShot(&f.window, "Music-stopped", colorCream());

    // The first tap resumes the built-in list from 1800 s, although no duration was chosen.
    f.tap(music->startStopBtn());
    EXPECT_EQ(music->startStopBtn()->text(), "Stop");
    // The built-in list holds five sounds, and all of them play.
    EXPECT_EQ(f.playing().size(), 5u);
    EXPECT_TRUE(f.countdown.isCounting());
    f.env.advance(10);
    // Ten seconds from 1800 leave 1790.
    EXPECT_EQ(f.countdown.remainingTime, 1790);
    f.tap(music->startStopBtn());
    EXPECT_EQ(music->startStopBtn()->text(), "Start");
    EXPECT_TRUE(f.mixer.players.empty());
    // Stopping keeps the remaining time instead of resetting it.
    EXPECT_EQ(f.countdown.remainingTime, 1790);

    // A chosen duration leaves the session stopped; a minute later it ends and stops everything.
    music->didChooseTime(60);
    EXPECT_EQ(music->clockView()->timeLabel()->text(), "0:01:00");
    f.tap(music->startStopBtn());
    EXPECT_EQ(f.playing().size(), 5u);
    // 61.5 s covers the minute and the extra tick after zero on which the end is handled.
    f.env.advance(61.5);
    EXPECT_EQ(music->startStopBtn()->text(), "Start");
    EXPECT_TRUE(f.mixer.players.empty());
    EXPECT_EQ(f.countdown.remainingTime, 0);

    // After the end the same screen starts afresh from its duration.
    f.tap(music->startStopBtn());
    // A start after the end reloads the screen's chosen 60 s instead of resuming from zero.
    EXPECT_EQ(f.countdown.remainingTime, 60);
    EXPECT_TRUE(f.countdown.isCounting());
    f.tap(music->startStopBtn());

    // Closing the screen while running leaves the session running; a new screen shows Stop.
    f.tap(music->startStopBtn());
    music->dismiss(false);
    f.env.advance(0.5);
    auto again = f.openMusic();
    EXPECT_EQ(again->startStopBtn()->text(), "Stop");
    EXPECT_FALSE(f.mixer.players.empty());
    f.tap(again->startStopBtn());
}

TEST(SetupSoundViewController, AsksForATimeOrASoundWhenOneIsMissing) {
    Fixture f;
    // An empty list is published before the screen opens, so the screen starts with no sounds.
    ModelManagerImpl::shared().whiteNoiseArrayPublisher.accept({});
    auto music = f.openMusic();
    // Advancing by zero runs the queued work, so the empty state is shown before it is checked.
    f.env.advance(0);
    EXPECT_TRUE(music->selectNoiseView()->emptyView()->isVisibleTo(music->view()));
    EXPECT_EQ(music->selectNoiseView()->emptyTitleLabel()->text(), "No sound selected");
    test::saveGalleryShot(&f.window, "Music-empty", colorCream());

    // A resume with no sounds: "Cancel" only hides, "Choose sound" opens the white-noise screen.
    f.tap(music->startStopBtn());
    ASSERT_TRUE(music->notiPopup()->isVisible());
    EXPECT_EQ(music->notiPopup()->titleLabel()->text(), "Sound Required");
    f.tap(music->notiPopup()->cancelButton());
    EXPECT_FALSE(music->notiPopup()->isVisible());
    EXPECT_FALSE(music->presentedViewController());
    f.tap(music->startStopBtn());
    f.tap(music->notiPopup()->acceptButton());
    f.env.advance(0.5);
    // Accepting the prompt presents the white-noise screen over the setup screen.
    EXPECT_TRUE(dynamic_cast<SelectedSoundViewController*>(music->presentedViewController()));
    music->presentedViewController()->dismiss(false);
    f.env.advance(0.5);

    // After a countdown has ended, a new screen (no duration yet) asks for a time.
    f.countdown.setCountdownTime(0);
    music->dismiss(false);
    f.env.advance(0.5);
    auto fresh = f.openMusic();
    f.tap(fresh->startStopBtn());
    ASSERT_TRUE(fresh->notiPopup()->isVisible());
    EXPECT_EQ(fresh->notiPopup()->titleLabel()->text(), "Time Required");
    f.tap(fresh->notiPopup()->acceptButton());
    EXPECT_TRUE(dynamic_cast<TimePopup*>(fresh->presentedViewController()));
}

TEST(SelectedSoundViewController, PreviewsChoosesRemovesAndStoresTheNoises) {
    Fixture f;
    auto music = f.openMusic();
    f.tap(music->startStopBtn());  // running: opening the list stops it
    music->openNoiseList();
    f.env.advance(1);
    auto* screen = dynamic_cast<SelectedSoundViewController*>(music->presentedViewController());
    ASSERT_TRUE(screen);
    EXPECT_FALSE(f.countdown.isCounting());
    EXPECT_EQ(f.playing(), (std::vector<std::string>{"airplane@50", "bubble@50", "forest@50", "rain@50", "wind@50"}));
    const auto& catalogue = noiseCatalogue();
    // Finds a sound's cell by the sound's index in the catalogue, because the grid's items follow
    // the catalogue's order. It returns null when the id is absent.
    auto tile = [&](const std::string& id) {
        for (std::size_t i = 0; i < catalogue.size(); ++i)
            if (catalogue[i].idNoise == id) return dynamic_cast<NoiseCell*>(screen->soundView()->noiseCollectionView()->cellForItem(int(i)));
        return static_cast<NoiseCell*>(nullptr);
    };
    ASSERT_TRUE(tile("rain"));
    EXPECT_TRUE(tile("rain")->isNoiseSelected());
    EXPECT_FALSE(tile("clock")->isNoiseSelected());
    test::saveGalleryShot(&f.window, "WhiteNoise-grid", colorCream());

    // A chosen sound previews alone in "Ok" mode at its volume; the slider is heard at once.
    screen->handleNoiseTap(catalogue[0]);
    auto* popup = screen->selectNoisePopup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->isSelectMode);
    EXPECT_FLOAT_EQ(popup->volume(), 0.5f);
    EXPECT_EQ(f.playing(), (std::vector<std::string>{"rain@50"}));
    // The slider value 800 is heard as a volume of 0.8.
    popup->volumeSlider()->setValue(800);
    EXPECT_EQ(f.playing(), (std::vector<std::string>{"rain@80"}));
    f.tap(popup->opacityButton());  // the background keeps the new volume, as "Ok" does
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(f.playing().size(), 5u);
    EXPECT_FLOAT_EQ(screen->seletedNoiseArray[0].volume, 0.8f);  // rain leads the built-in list

    // A new sound: "Select" mode at 1.0; the background drops it, "Select" appends it.
    screen->handleNoiseTap(catalogue[3]);
    EXPECT_TRUE(popup->isSelectMode);
    EXPECT_FLOAT_EQ(popup->volume(), 1.0f);
    test::saveGalleryShot(&f.window, "WhiteNoise-preview", colorCream());
    f.tap(popup->opacityButton());
    EXPECT_EQ(screen->seletedNoiseArray.size(), 5u);
    screen->handleNoiseTap(catalogue[3]);
    popup->volumeSlider()->setValue(300);
    f.tap(popup->selectButton());
    ASSERT_EQ(screen->seletedNoiseArray.size(), 6u);
    // catalogue[3] is clock, which was not in the list.
    EXPECT_EQ(screen->seletedNoiseArray.back().idNoise, "clock");
    EXPECT_FLOAT_EQ(screen->seletedNoiseArray.back().volume, 0.3f);
    EXPECT_TRUE(tile("clock")->isNoiseSelected());

    // At ten, another sound is refused; a chosen one still opens.
    for (int i = 4; screen->seletedNoiseArray.size() < 10; ++i) screen->addSelectedNoise(catalogue[i]);
    // catalogue[20] is not in the list, so at ten sounds its popup stays closed.
    screen->handleNoiseTap(catalogue[20]);
    EXPECT_FALSE(popup->isVisible());
    screen->handleNoiseTap(catalogue[0]);
    EXPECT_TRUE(popup->isVisible());
    screen->closeNoisePopup(std::nullopt);

    // Remove silences only that sound.
    tile("rain")->iconRemoveButton()->click();
    f.env.advance(0.3);
    EXPECT_FALSE(tile("rain")->isNoiseSelected());
    EXPECT_EQ(f.mixer.players.count("rain"), 0u);
    // Ten selected sounds minus rain leave nine playing.
    EXPECT_EQ(f.playing().size(), 9u);

    // Saving stops the preview, stores and publishes the nine sounds, and dismisses the picker.
    // The setup screen then lists nine sounds and stays stopped.
    screen->saveSelectedNoises();
    f.env.advance(1);
    EXPECT_TRUE(f.mixer.players.empty());
    EXPECT_EQ(UserDefaultService::shared().whiteNoiseList().size(), 9u);
    EXPECT_EQ(ModelManagerImpl::shared().whiteNoiseArrayPublisher.value().size(), 9u);
    EXPECT_FALSE(music->presentedViewController());
    EXPECT_EQ(music->selectNoiseView()->noiseSelectedArr().size(), 9u);
    EXPECT_EQ(music->startStopBtn()->text(), "Start");
}
