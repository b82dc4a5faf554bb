/*
 * Exercises the listening screens: the audio player panel (speed cycling, time text, seeking, the
 * play icon and reading-mode styles), the listen detail view (chapter changes, dimmed buttons,
 * playlist handover, moving on at a chapter's end, and fitting long titles and chapter names), and
 * the audio loading overlay. The fixture gives every test fresh stores, a D-Bus connection that
 * reaches no bus, a recording screen as the window's root, and a shared player reset to nothing
 * loaded at speed 1.0. `listen` adds a book to the library and builds a detail view whose
 * callbacks append strings to `calls`, so tests can read which actions fired. The player, playlist
 * and model manager are shared objects, so each step sees the state left by the one before it.
 */
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QGraphicsOpacityEffect>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "Audio/AudioTrack.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/SymbolButton.h"
#include "Desktop/MprisNowPlaying.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/ActivityIndicator.h"
#include "Framework/AnimatedValue.h"
#include "Framework/Window.h"
#include "Managers/MiniPlayerManager.h"
#include "Platform/ScreenMetrics.h"
#include "Services/AudioPlayerService.h"
#include "Services/ChapterPlaylist.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/FreshStores.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/RecordingScreen.h"
#include "Components/Others/CoverTextColor.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Views/Audio/AudioChapterDetailView.h"
#include "Views/Audio/AudioControlView.h"
#include "Views/Audio/AudioPlayerView.h"
#include "Views/Audio/GenAudioView.h"
#include "Views/Audio/ListenDetailView.h"
#include "Views/Audio/LoadingAudioView.h"

using namespace vireloom;

namespace {

// A widget with no opacity effect counts as fully opaque, 1.0, so undimmed buttons compare equal
// to 1.0.
double alpha(QWidget* w) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// A book whose chapters are summarised as `done` says ('s' summarised with audio, 'd' summarised
// without audio, '-' not summarised); chapter audio comes from the bundled samples.
BookModel book(const std::string& id, const std::string& done) {
    // For example, "sds-" gives chapters c0 to c3, where only c0 and c2 get sample audio, saved as
    // "<id>_c0" and "<id>_c2"; these are the names the player's `fileName` is compared against.
    return test::BookBuilder(id).title("The Quiet Sea").author("Mara Lind").thumb("book_sample_5")
        .chapters(static_cast<int>(done.size()), [&](int i) {
            const std::string chapterId = "c" + std::to_string(i);
            return test::ChapterBuilder(chapterId)
                .title("Tide " + std::to_string(i))
                .done(done[i] != '-')
                .audio(done[i] == 's' ? std::optional(test::saveSampleAudio(id + "_" + chapterId, i)) : std::nullopt);
        });
}

// Keeps a screen height for one case and puts the previous size back.
struct ScreenHeight {
    // Members are initialised before the constructor body runs, so the previous size is captured
    // before the new height is set.
    ScreenSize before = ScreenMetrics::size();
    explicit ScreenHeight(double height) { ScreenMetrics::setSize({before.width, height}); }
    ~ScreenHeight() { ScreenMetrics::setSize(before); }
};

// The lines shown of `whole`: all of it, or, when `shortened`, its first whole words ending in "…".
void expectWholeOrShortenedAfterAWord(const QStringList& lines, const QString& whole, bool shortened) {
    QString shown = lines.join(' ');
    if (!shortened) {
        EXPECT_EQ(shown, whole);
        return;
    }
    // Only a shortened title must end in the ellipsis. It is chopped off before the prefix check.
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    shown.chop(1);
    // Requiring a space right after the kept text makes a cut in the middle of a word fail. For
    // example, "The Remarkable" passes, because "The Remarkable " starts the whole title.
    EXPECT_TRUE(whole.startsWith(shown + ' ')) << "ends after a whole word: " << shown.toStdString();
}

struct Fixture {
    test::ScreenWidth width{393};
    test::TestEnvironment env;
    Window window;
    std::shared_ptr<test::RecordingScreen> detail =
        test::RecordingScreen::make("", std::make_shared<std::vector<std::string>>(), colorCream());
    AudioPlayerService& player = AudioPlayerService::shared();
    std::vector<std::string> calls;

    Fixture() {
        test::freshStores(env);
        // No test publishes on the person's own session bus.
        MprisNowPlaying::shared().setConnection(QDBusConnection("no-bus"));
        window.setRootViewController(detail);
        window.makeKeyAndVisible();
        // Shared player state may be left by an earlier test, so the mini player is stopped, the
        // audio is unloaded and the speed is reset to 1.0 before each test.
        MiniPlayerManager::shared().stopMiniPlayer();
        player.loadAudio(std::nullopt);
        player.speedAudio = 1.0f;
    }
    ~Fixture() { MiniPlayerManager::shared().stopMiniPlayer(); }

    std::unique_ptr<ListenDetailView> listen(const BookModel& b) {
        ModelManagerImpl::shared().addBookToLibrary(b);
        auto view = std::make_unique<ListenDetailView>(detail->view());
        // The view is 852 − 60 − 34 = 758 high, leaving room above and below it on the 852-high
        // screen.
        view->setGeometry(0, 60, 393, 852 - 60 - 34);
        view->show();
        view->bookModel = b;
        view->chapterArr = b.chapters;
        view->onChangeIndexAction = [this](int i) { calls.push_back("index " + std::to_string(i)); };
        view->onChangeProgressAction = [this](float p) { calls.push_back("progress " + std::to_string(int(p))); };
        view->openSumPopupAction = [this] { calls.push_back("popup"); };
        view->genAudioAction = [this] { calls.push_back("generate"); };
        view->audioChapterDetailView()->configureBookHeader(b);
        return view;
    }
};

}  // namespace

TEST(AudioPlayerView, SpeedCyclesAndIsKeptForLaterChapters) {
    Fixture f;
    AudioPlayerView panel;
    // Speed index 2 is 1.0x, and the later panel at 0.75x has index 1, so 0.75 is stored just
    // before 1.0.
    EXPECT_EQ(panel.speedButton()->text(), "   1.0x Speed   ");
    EXPECT_EQ(panel.indexSpeed(), 2);
    const char* titles[] = {"   1.5x  Speed   ", "   1.75x  Speed   ", "   2.0x  Speed   ", "   0.5x  Speed   ",
                            "   0.75x  Speed   "};
    // The clicks step through 1.5, 1.75 and 2.0, wrap to 0.5, and end at 0.75.
    for (const char* title : titles) {
        panel.speedButton()->click();
        f.env.advance(0.3);
        EXPECT_EQ(panel.speedButton()->text(), title);
    }
    EXPECT_FLOAT_EQ(f.player.speedAudio, 0.75f);  // nothing loaded: only remembered
    AudioPlayerView later;                          // a new panel takes its title from the player
    EXPECT_EQ(later.speedButton()->text(), "   0.75x Speed   ");
    EXPECT_EQ(later.indexSpeed(), 1);

    // Minutes are not wrapped into hours, so 3725 s reads 62:05, and fractions are dropped, so
    // 59.99 s reads 00:59.
    for (auto [seconds, text] : {std::pair{0.0, "00:00"}, {75.0, "01:15"}, {3725.0, "62:05"}, {59.99, "00:59"}})
        EXPECT_EQ(AudioPlayerView::formatPlaybackTime(seconds), text);
}

TEST(AudioPlayerView, SeeksOnlyALoadedChapterAndFollowsThePlayer) {
    Fixture f;
    // Called only to save the sample audio "b_c0". The returned book is not used.
    book("b", "s");
    AudioPlayerView panel;
    // Nothing loaded: the 5-second buttons and the slider change nothing.
    panel.seekForward5Seconds();
    // Slider values are in thousandths of a second, as the later 1500 giving 1.5 s shows. With
    // nothing loaded, 2000 leaves the time at 0.
    panel.slider()->setValue(2000);
    EXPECT_EQ(f.player.currentTime.value(), 0.0);

    f.player.loadAudio("b_c0");
    // The scan's exact length is in before the seeks, which end at the length shown: they never race it.
    ASSERT_TRUE(f.env.runUntil([&] {
        return f.player.player->durationIsExact() && f.player.duration.value() == f.player.player->duration();
    }));
    const double length = f.player.duration.value();
    EXPECT_EQ(panel.durationLabel()->text(), AudioPlayerView::formatPlaybackTime(length));
    EXPECT_NEAR(panel.sliderMaximum(), length, 0.001);
    f.player.seek(3.2);
    EXPECT_EQ(panel.currentTimeLabel()->text(), "00:03");
    // Going back 5 s from 3.2 s would pass the start, so the time stops at 0 and the slider
    // follows.
    panel.audioControlView()->back5sButton()->click();
    EXPECT_EQ(f.player.currentTime.value(), 0.0);
    EXPECT_EQ(panel.sliderValue(), 0.0);
    f.player.seek(length - 4.9);
    panel.seekForward5Seconds();
    // Moving forward from length − 4.9 would pass the end by 0.1, so the time is left where it
    // was.
    EXPECT_DOUBLE_EQ(f.player.currentTime.value(), length - 4.9);
    f.player.seek(length - 5);
    panel.seekForward5Seconds();
    // From length − 5, five seconds land exactly on the end, which is allowed.
    EXPECT_DOUBLE_EQ(f.player.currentTime.value(), length);
    panel.slider()->setValue(1500);  // the user drags
    EXPECT_DOUBLE_EQ(f.player.currentTime.value(), 1.5);
    EXPECT_NEAR(f.player.player->currentTime(), 1.5, 0.001);

    // The icon follows plays and pauses started anywhere.
    f.player.playAudio();
    EXPECT_EQ(panel.audioControlView()->playPauseImageName(), "ic_pause");
    f.player.pauseAudio();
    EXPECT_EQ(panel.audioControlView()->playPauseImageName(), "ic_play");

    // A failed load leaves a zero-length slider.
    f.player.loadAudio("b_missing");
    EXPECT_EQ(panel.sliderMaximum(), 0.0);
    EXPECT_EQ(panel.durationLabel()->text(), "00:00");

    struct Mode {
        std::string mode;
        QString thumb;
        QColor labels;
    };
    // "dark" is given again after "old" to check the styles switch back. "sepia" takes the dark
    // thumb and ash labels like "dark" does.
    for (const Mode& m : {Mode{"dark", "thumb_slider_dark_mode", colorAsh()}, Mode{"old", "thumb_slider", colorDimGray()},
                          Mode{"dark", "thumb_slider_dark_mode", colorAsh()}, Mode{"sepia", "thumb_slider_dark_mode", colorAsh()}}) {
        ModelManagerImpl::shared().setReadingMode(m.mode);
        f.env.advance(0);
        EXPECT_EQ(panel.thumbImageName(), m.thumb) << m.mode;
        EXPECT_EQ(textColor(panel.currentTimeLabel()), m.labels) << m.mode;
    }
}

TEST(ListenDetailView, ShowsTheChapterAndDimsWhatCannotMove) {
    Fixture f;
    auto none = f.listen(book("lone", "s"));
    // With no book, `changeChapter` returns early: no callback fires, and the count reads zero of
    // zero.
    none->bookModel.reset();
    none->changeChapter(0, false);  // no book yet: nothing
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(none->countChapterLabel()->text(), "Chapter 0 of 0");

    auto one = f.listen(book("one", "s"));
    one->changeChapter(0, false);
    EXPECT_EQ(one->titleBookLabel()->text(), "Intro");
    EXPECT_EQ(one->countChapterLabel()->text(), "Page 1 of 1");
    auto* control = one->audioPlayerView()->audioControlView();
    // A single chapter leaves nowhere to move, so both buttons are dimmed to 0.4.
    EXPECT_EQ(alpha(control->backButton()), 0.4);
    EXPECT_EQ(alpha(control->nextButton()), 0.4);
    control->nextButton()->click();
    control->backButton()->click();
    // Across the chapter change and both clicks, only these two entries are recorded.
    EXPECT_EQ(f.calls, (std::vector<std::string>{"index 0", "progress 0"}));
    EXPECT_TRUE(control->isVisibleTo(one.get()));
    EXPECT_FALSE(one->audioPlayerView()->genAudioView()->isVisibleTo(one.get()));
    one.reset();
    none.reset();

    // Chapter 1 summarised without audio, chapter 2 summarised with, chapter 3 not summarised.
    auto view = f.listen(book("b", "sds-"));
    f.calls.clear();
    view->changeChapter(1, false);
    EXPECT_EQ(view->titleBookLabel()->text(), "Tide 1");
    // Chapter 1 has a summary but no audio, so the generate view replaces the player controls.
    EXPECT_TRUE(view->audioPlayerView()->genAudioView()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->audioPlayerView()->audioControlView()->isVisibleTo(view.get()));
    // Chapter 1 has chapters on both sides, so neither button is dimmed.
    EXPECT_EQ(alpha(view->audioPlayerView()->genAudioView()->backButton()), 1.0);
    EXPECT_EQ(alpha(view->audioPlayerView()->genAudioView()->nextButton()), 1.0);
    view->audioPlayerView()->genAudioView()->genAudioButton()->click();
    // The click's action is recorded only after this advance, so the check waits for it.
    f.env.advance(0.3);
    EXPECT_EQ(f.calls.back(), "generate");

    view->audioPlayerView()->genAudioView()->nextButton()->click();  // on to 2, which plays
    f.env.advance(0.3);
    EXPECT_EQ(view->currentIndex, 2);
    EXPECT_EQ(f.player.fileName, "b_c2");
    EXPECT_TRUE(f.player.isPlaying.value());
    // The chapter after 2 has no summary, so next is dimmed even though a chapter exists.
    EXPECT_EQ(alpha(view->audioPlayerView()->audioControlView()->nextButton()), 0.4);
    f.calls.clear();
    view->audioPlayerView()->audioControlView()->nextButton()->click();  // 3 is not summarised
    // Next on a dimmed button with an unsummarised chapter ahead asks for the summary popup
    // instead of moving.
    EXPECT_EQ(f.calls, (std::vector<std::string>{"popup"}));
    EXPECT_EQ(view->currentIndex, 2);

    ModelManagerImpl::shared().setReadingMode("dark");
    f.env.advance(0);
    EXPECT_EQ(textColor(view->titleBookLabel()), colorOffWhite());
    ModelManagerImpl::shared().setReadingMode("unknown");
    f.env.advance(0);
    EXPECT_EQ(textColor(view->titleBookLabel()), colorOffWhite());
    ModelManagerImpl::shared().setReadingMode("light");
    f.env.advance(0);
    test::saveGalleryShot(&f.window, "ListenView-playing", colorCream());

    // Back to a summarised chapter without audio stops the player.
    view->audioPlayerView()->audioControlView()->backButton()->click();
    EXPECT_EQ(view->currentIndex, 1);
    // Chapter 1 has no audio, so moving back to it leaves nothing loaded in the player.
    EXPECT_FALSE(f.player.isLoaded());
    test::saveGalleryShot(&f.window, "ListenView-generate", colorCream());
}

TEST(ListenDetailView, TheCoverShowsALongWordWholeAndALongTitleInWholeWordsEndingInAnEllipsis) {
    const QString twelveWords = "The Remarkable and Entirely Unexpected History of Everything We Thought We Understood";
    ASSERT_EQ(twelveWords.split(' ').size(), 12);
    // A long screen draws the cover 210 wide with a 24 px title, a short one 114 wide with 13 px.
    for (const double height : {852.0, 667.0})
    for (const QString& title : {QString("Superintelligence"), twelveWords}) {
        SCOPED_TRACE(title.toStdString() + " on a screen " + std::to_string(int(height)) + " high");
        Fixture f;
        // Declared after the fixture, so it is destroyed first and the screen size is restored
        // before the fixture tears down.
        const ScreenHeight screen(height);
        BookModel b = book("long", "s");
        b.title = title.toStdString();
        auto view = f.listen(b);
        f.env.advance(0);
        AudioChapterDetailView* header = view->audioChapterDetailView();
        QLabel* label = header->titleBookLabel();
        // Measured as drawn, in fractions of a pixel.
        const QFontMetricsF metrics(label->font());
        for (const QString& word : title.split(' '))
            EXPECT_LE(metrics.horizontalAdvance(word), label->width()) << word.toStdString() << " is cut";
        auto* fitted = qobject_cast<LineLimitedLabel*>(label);
        ASSERT_NE(fitted, nullptr) << "the cover's title is fitted as every cover text is";
        const QStringList lines = fitted->visibleLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_LE(lines.size(), fitted->maximumLines());
        for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
        // The height needed for the shown lines must fit the label, or the last line would be cut.
        EXPECT_LE(fitted->heightForWidth(label->width()), label->height()) << "the last line is cut at the bottom";
        // Inside the cover and clear of the author.
        const QRect cover(QPoint(), header->bookImage()->size());
        EXPECT_TRUE(cover.contains(label->geometry()));
        EXPECT_FALSE(label->geometry().intersects(header->authorBookLabel()->geometry()));
        // Only the twelve-word title is expected to be shortened.
        expectWholeOrShortenedAfterAWord(lines, title, title == twelveWords);
        test::saveGalleryShot(&f.window, QString("ListenView-cover-%1-%2").arg(title == twelveWords ? "long-title" : "long-word")
                                             .arg(int(height)),
                              colorCream());
    }
}

// The chapter's name below the cover takes two lines at most: a longer one ends in "…" after its last
// whole word, within the room between the chapter's place and the player, on long and short screens.
TEST(ListenDetailView, ALongChapterNameEndsInAnEllipsisAfterAWholeWordOnItsSecondLine) {
    const QString twoLines = "How Your Habits Shape Your Identity (and Vice Versa) Every Day";
    const QString longer = "How to Stop Procrastinating by Using the Two Minute Rule and Other Small Steps That Add Up "
                           "Over the Years of a Life";
    for (const double height : {852.0, 669.0})
    for (const QString& name : {twoLines, longer}) {
        SCOPED_TRACE(name.toStdString() + " on a screen " + std::to_string(int(height)) + " high");
        Fixture f;
        const ScreenHeight screen(height);
        BookModel b = book("named", "ss");
        b.chapters[1].title = name.toStdString();
        auto view = f.listen(b);
        // Unlike the fixed 758 from `listen`, the view's height follows the screen height under
        // test, leaving 60 above and 34 below.
        view->setGeometry(0, 60, 393, int(height) - 60 - 34);
        view->changeChapter(1, false);
        f.env.advance(0);
        QLabel* label = view->titleBookLabel();
        // The label's text keeps the whole name; only the visible lines are shortened.
        EXPECT_EQ(label->text(), name) << "the whole name is kept";
        auto* fitted = qobject_cast<LineLimitedLabel*>(label);
        ASSERT_NE(fitted, nullptr) << "the name is fitted to its lines as every title is";
        const QStringList lines = fitted->visibleLines();
        // Both names fill exactly two lines: the first fits, the longer one is shortened.
        ASSERT_EQ(lines.size(), 2);
        const QFontMetricsF metrics(label->font());
        for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
        EXPECT_LE(fitted->heightForWidth(label->width()), label->height()) << "the last line is cut at the bottom";
        EXPECT_GT(label->y(), view->countChapterLabel()->geometry().bottom());
        // The two lines sit in the gap between the chapter count and the player panel.
        EXPECT_LT(label->geometry().bottom(), view->audioPlayerView()->y());
        expectWholeOrShortenedAfterAWord(lines, name, name == longer);
        test::saveGalleryShot(view.get(), QString("ListenView-chapter-name-%1-%2").arg(name == longer ? "long" : "two-lines")
                                              .arg(int(height)),
                              colorCream());
    }
}

TEST(ListenDetailView, HandsThePlaylistOverUnlessTheChapterIsAlreadyLoaded) {
    Fixture f;
    auto view = f.listen(book("b", "ss-s"));
    auto& playlist = ChapterPlaylist::shared();
    view->changeChapter(0, true);
    EXPECT_EQ(f.player.fileName, "b_c0");
    f.player.seek(2.0);
    f.player.pauseAudio();

    // Opening again on the chapter the player holds leaves it as it is: paused at 2 s.
    playlist.currentIndex = 99;
    view->changeChapterWithoutAutoPlay(0);
    EXPECT_EQ(playlist.currentIndex, 99);
    // The position of 2 s and the paused state show the loaded chapter was left alone.
    EXPECT_DOUBLE_EQ(f.player.currentTime.value(), 2.0);
    EXPECT_FALSE(f.player.isPlaying.value());

    // Another chapter is loaded paused.
    view->changeChapterWithoutAutoPlay(1);
    EXPECT_EQ(playlist.currentIndex, 1);
    EXPECT_EQ(playlist.idBook(), "b");
    EXPECT_EQ(f.player.fileName, "b_c1");
    EXPECT_FALSE(f.player.isPlaying.value());

    // An unsummarised chapter replaces the playlist but leaves the player alone.
    view->changeChapter(2, false);
    EXPECT_EQ(playlist.currentIndex, 2);
    // Chapter 2 has no summary, so the playlist moves to it while the player keeps "b_c1".
    EXPECT_EQ(f.player.fileName, "b_c1");
}

TEST(ListenDetailView, TheEndOfAChapterMovesOnOnlyToASummarisedOne) {
    Fixture f;
    auto view = f.listen(book("b", "ss-"));
    view->changeChapter(0, true);
    // Starting 0.1 s before the end lets playback reach the end by itself, which moves on to
    // chapter 1 and keeps playing.
    f.player.seek(f.player.duration.value() - 0.1);
    ASSERT_TRUE(f.env.runUntil([&] { return view->currentIndex == 1; }));
    EXPECT_EQ(f.player.fileName, "b_c1");
    EXPECT_TRUE(f.player.isPlaying.value());
    EXPECT_EQ(view->titleBookLabel()->text(), "Tide 1");

    // Chapter 2 is not summarised: the end reloads chapter 1 paused and the view stays.
    f.calls.clear();
    // At the end of chapter 1 the next chapter has no summary, so the player stops instead of
    // moving on.
    f.player.seek(f.player.duration.value() - 0.1);
    ASSERT_TRUE(f.env.runUntil([&] { return !f.player.isPlaying.value(); }));
    // Lets the reload of chapter 1 settle after playback stops, so the time and file read next are
    // final.
    f.env.advance(0.1);
    EXPECT_EQ(view->currentIndex, 1);
    EXPECT_EQ(f.player.fileName, "b_c1");
    EXPECT_EQ(f.player.currentTime.value(), 0.0);
    // Reaching a chapter's end must not open the summary popup, unlike tapping next.
    EXPECT_TRUE(std::find(f.calls.begin(), f.calls.end(), "popup") == f.calls.end());
}

TEST(LoadingAudioView, CoversTheScreenWithItsMessage) {
    Fixture f;
    LoadingAudioView overlay(f.detail->view());
    overlay.setGeometry(f.detail->view()->rect());
    overlay.show();
    overlay.loadingView()->startAnimating();  // as the detail screen does for a speech request
    f.env.advance(0.2);
    EXPECT_EQ(overlay.titleLabel()->text(), "Generating Audio…");
    EXPECT_EQ(overlay.subtitleLabel()->text(), "Hang tight while we get things ready.\nPlease don’t close the app.");
    // Each label's text colour must have a contrast ratio of at least 4.5 against the cream
    // background.
    for (QLabel* label : {overlay.titleLabel(), overlay.subtitleLabel()})
        EXPECT_GE(contrastRatio(label->palette().color(QPalette::WindowText), colorCream()), 4.5)
            << label->text().toStdString();
    test::saveGalleryShot(&f.window, "ListenView-loading", colorCream());
}
