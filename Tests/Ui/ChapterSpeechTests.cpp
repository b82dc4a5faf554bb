/*
 * Drives the chapter detail screen in listen mode against a DevBackend started for each test. Each
 * test taps Generate Audio, then checks the loading message, the audio name stored on the chapter,
 * the last text-to-speech analytics event and the error card. SpeechScreen's SetUp starts the
 * backend, points the stores at it, stores the book and presents the detail screen over the
 * window's root, so each test begins on chapter index 1. MissingAudioScreen changes only the
 * stored book. generate() is the shared step: click, sample the message, then wait for it to go.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <optional>

#include "Components/Others/MainButton.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/AttributedLabel.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "DevBackend.h"
#include "Extensions/Palette.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Platform/AnalyticsClient.h"
#include "Services/AudioFileService.h"
#include "Services/AudioPlayerService.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/FileFaults.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/ScreenTest.h"
#include "Views/Audio/AudioControlView.h"
#include "Views/Audio/AudioPlayerView.h"
#include "Views/Audio/GenAudioView.h"
#include "Views/Audio/ListenDetailView.h"
#include "Views/Audio/LoadingAudioView.h"
#include "Views/Detail/DetailViewController.h"

using namespace vireloom;

namespace {

// `audio`: the audio file the second chapter's record names.
BookModel book(std::optional<std::string> audio = std::nullopt) {
    // Only the chapter built for i == 1 takes `audio`; every other chapter is built with none.
    return test::BookBuilder("b1")
        .title("Deep Work")
        .author("Cal Newport")
        .thumb("book_sample_3")
        .language("en")
        .chapters(3, [&](int i) {
            return test::ChapterBuilder("c" + std::to_string(i))
                .title("Rule " + std::to_string(i))
                .content("Work deeply.")
                .ideas({"Focus"})
                .audio(i == 1 ? audio : std::nullopt)
                .done();
        });
}

// The detail screen in listen mode on a chapter without audio, the speech service on this machine.
struct SpeechScreen : test::ScreenTest {
    // Virtual so a subclass can change the book; SetUp uses it twice, for the library and for the
    // screen itself, so both see the same record.
    virtual BookModel storedBook() const { return book(); }

    DevBackend backend;
    Window window;
    std::shared_ptr<ViewController> opener = std::make_shared<ViewController>();
    DetailViewController* detail = nullptr;

    // The order matters: the backend must be up before the stores are pointed at its URL, the
    // guide turned off and the book added before the screen opens, or the screen would show the
    // guide or miss the library record that recordedAudio() reads.
    void SetUp() override {
        ASSERT_TRUE(backend.start());
        ASSERT_TRUE(test::startStoresOverBackend(env, backend.baseURL()));
        UserDefaultService::shared().setIsShowGuide(false);
        ModelManagerImpl::shared().addBookToLibrary(storedBook());
        window.setRootViewController(opener);
        window.makeKeyAndVisible();
        auto screen = std::make_shared<DetailViewController>();
        screen->bookModel = storedBook();
        screen->currentIndex = 1;
        // Listen mode on chapter index 1, the chapter whose audio the tests generate.
        screen->isReadMode = false;
        auto nav = std::make_shared<NavigationController>(screen);
        nav->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
        opener->present(nav, true);
        // Lets the animated presentation finish so the views the helpers reach are laid out and
        // shown.
        env.advance(1);
        detail = screen.get();
    }
    // Detaches the opener, and the screen it presents, from the window before the fixture's
    // members are destroyed.
    void TearDown() override { window.setRootViewController(nullptr); }

    AudioControlView* controls() const { return detail->listenDetailView()->audioPlayerView()->audioControlView(); }
    MainButton* generateButton() const {
        return detail->listenDetailView()->audioPlayerView()->genAudioView()->genAudioButton();
    }
    // nullptr when the detail's loading view is not a LoadingAudioView; the first test asserts it
    // is one.
    LoadingAudioView* message() const { return dynamic_cast<LoadingAudioView*>(detail->loadingView()); }
    // Taps "Generate Audio" and waits for the request to end; true when the message showed meanwhile.
    bool generate(const char* shot = nullptr) {
        QWidget* button = generateButton();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        env.advance(0.4);
        // Counts as shown only when both the message and its title are visible.
        const bool shown = message() && message()->isVisible() && message()->titleLabel()->isVisible();
        if (shown && shot) test::saveGalleryShot(&window, shot, colorCream());
        for (int i = 0; i < 20 && message()->isVisible(); ++i) {
            env.runUntil([&] { return !message()->isVisible(); }, 0.2);
            env.advance(1.5);
        }
        return shown;
    }
    // Reads chapter 1 of the first book in the library; an empty optional means no audio was
    // recorded for it.
    std::optional<std::string> recordedAudio() const {
        return ModelManagerImpl::shared().libraryPublisher.value().front().chapters[1].chapterAudio;
    }
    // Walks the events newest first and returns the first parameter of the latest text-to-speech
    // request event that has parameters; an empty string when there is none.
    std::string lastSpeechEvent() const {
        const auto events = AnalyticsClient::shared().events();
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == "api_request_text2speech" && it->params) return std::get<std::string>(it->params->at(0).second);
        return {};
    }
};

// The same screen on a chapter whose record names an audio file that is not there (a library an earlier
// version left after a full disk).
struct MissingAudioScreen : SpeechScreen {
    BookModel storedBook() const override { return book("b1_c1"); }
};

}  // namespace

// Before the tap the message exists but is hidden; afterwards the chapter records "b1_c1", the
// event reports success and Generate Audio gives way to the player.
TEST_F(SpeechScreen, TheGeneratingMessageShowsWhileSpeechIsMadeAndTheChapterThenPlays) {
    ASSERT_TRUE(generateButton()->isVisible());
    ASSERT_TRUE(message());
    EXPECT_FALSE(message()->isVisible());
    EXPECT_TRUE(generate("Detail-generating-audio"));
    EXPECT_EQ(message()->titleLabel()->text(), "Generating Audio…");
    EXPECT_FALSE(message()->isVisible()) << "the message goes when the request ends";
    EXPECT_EQ(recordedAudio(), "b1_c1");
    EXPECT_EQ(lastSpeechEvent(), "success");
    EXPECT_FALSE(generateButton()->isVisible());
}

// A full disk is told as the store tells it, without an error code.
TEST_F(SpeechScreen, AudioThatCannotBeSavedKeepsTheOldFileTheChapterAndGenerateAudio) {
    // The bytes saved here sit under the same name the generation would write, so each failed case
    // can prove the old file survives untouched.
    auto& files = AudioFileService::shared();
    ASSERT_TRUE(files.saveAudio({'o', 'l', 'd'}, "b1_c1"));  // left by an earlier attempt, not recorded
    struct Case {
        std::string fault;
        QString lead;
        QString shot;
    } cases[] = {{"unwritable folder", "Something went wrong.\nPlease try again! See Details", "Detail-speech-save-failed"},
                 {"full disk", "Your change was not saved.", "Detail-speech-disk-full"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // Cleared so lastSpeechEvent() sees only this case's request.
        AnalyticsClient::shared().clearEvents();
        bool shown = false;
        {
            // The faults live in optionals scoped to the inner block; they end before the
            // assertions and the next case, so only the generation runs under them.
            std::optional<test::UnwritableFolder> readOnly;
            std::optional<test::FileSizeLimit> limit;
            // A file size limit of 100 stands for the full disk; otherwise the audio folder is
            // made unwritable.
            if (c.fault == "full disk") limit.emplace(100);
            else readOnly.emplace(*files.audioFolderURL());
            shown = generate();
        }
        EXPECT_TRUE(shown);
        EXPECT_FALSE(message()->isVisible());
        ErrorNotificationPopup* popup = detail->errorPopup();
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(popup->subtitleLabel()->text(), c.lead);
        if (c.fault == "full disk") {
            // For the full disk, the plain message is shown and the error code is hidden.
            EXPECT_EQ(popup->errorDetailLabel()->text(), "The disk is full. Free some space, then make the change again.");
            EXPECT_FALSE(popup->errorCodeLabel()->isVisible());
        }
        EXPECT_EQ(lastSpeechEvent(), "fail");
        EXPECT_FALSE(recordedAudio());
        EXPECT_EQ(files.readAudio("b1_c1"), (std::vector<unsigned char>{'o', 'l', 'd'}));
        EXPECT_TRUE(generateButton()->isVisible()) << "Generate Audio stays for another try";
        test::saveGalleryShot(&window, c.shot, colorCream());
        // Closing the card here leaves the screen clear for the next case.
        QWidget* close = popup->opacityButton();
        // On the dim beside the card: its middle lies under the card.
        QTest::mouseClick(close, Qt::LeftButton, {}, QPoint(10, 10));
        env.advance(1);
    }
}

// The chapter names a file that does not exist, so the screen must offer generation instead of
// player controls, then play what it generates.
TEST_F(MissingAudioScreen, AChapterWhoseAudioFileIsMissingOffersGenerateAudioAndThenPlaysIt) {
    ASSERT_TRUE(generateButton()->isVisible()) << "a player that plays nothing in its place";
    EXPECT_FALSE(controls()->isVisible());
    EXPECT_TRUE(generate());
    EXPECT_EQ(recordedAudio(), "b1_c1");
    env.advance(0.5);  // the chapter shown again
    ASSERT_FALSE(generateButton()->isVisible());
    ASSERT_TRUE(controls()->isVisible());
    QWidget* play = controls()->playPauseButton();
    QTest::mouseClick(play, Qt::LeftButton, {}, play->rect().center());
    env.advance(0.5);
    auto& player = AudioPlayerService::shared();
    EXPECT_TRUE(player.isPlaying.value());
    // A duration other than "00:00" shows the generated file was actually loaded.
    EXPECT_NE(detail->listenDetailView()->audioPlayerView()->durationLabel()->text(), "00:00");
    test::saveGalleryShot(&window, "Detail-missing-audio-generated", colorCream());
    // Stops playback so the shared player does not keep sounding into later tests.
    player.stopAudio();
}
