#include <gtest/gtest.h>

#include "Services/AudioPlayerService.h"
#include "Services/ChapterPlaylist.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {

// A stored book "b" of five chapters: 0-2 summarised with audio, 3 summarised without, 4 open.
struct PlaylistFixture {
    test::TestEnvironment env;
    ChapterPlaylist& playlist = ChapterPlaylist::shared();
    AudioPlayerService& player = AudioPlayerService::shared();
    BookModel book;
    std::vector<std::string> journal;  // what the playlist told its observers, and the file loaded then
    DisposeBag bag;

    PlaylistFixture() {
        EXPECT_TRUE(test::startStoresWithRemoteConfig(env));
        book = test::BookBuilder("b").title("B").chapters(5, [](int i) {
            return test::ChapterBuilder("c" + std::to_string(i))
                .title("T" + std::to_string(i))
                .done(i < 4)
                .audio(i < 3 ? std::optional(test::saveSampleAudio("b_c" + std::to_string(i), 0)) : std::nullopt);
        });
        ModelManagerImpl::shared().addBookToLibrary(book);
        playlist.chapterWillPlay.subscribe([this](int index) {
            journal.push_back("will play " + std::to_string(index) + " over " + player.fileName.value_or("-"));
        }).disposed(bag);
        playlist.didStop.subscribe([this](const Unit&) { journal.push_back("stopped"); }).disposed(bag);
    }
};

}  // namespace

TEST(ChapterPlaylist, TheNextChapterPlaysOnlyWhenItIsSummarised) {
    PlaylistFixture f;
    f.playlist.chooseChapter("b", f.book.chapters, 0, true);
    EXPECT_EQ(f.journal, (std::vector<std::string>{"will play 0 over -"})) << "the card hears before the audio loads";
    EXPECT_EQ(f.player.fileName, "b_c0");
    EXPECT_TRUE(f.player.isPlaying.value());

    struct Step {
        int from;
        int index;
        bool playing;
        std::optional<std::string> file;
    };
    for (const Step& s : {Step{0, 1, true, "b_c1"},           // summarised with audio: moves on and plays
                         Step{2, 3, false, std::nullopt},     // summarised without audio: current, player stopped
                         Step{3, 3, false, std::nullopt},     // not summarised: stays
                         Step{4, 4, false, std::nullopt}}) {  // the last: stays
        SCOPED_TRACE(s.from);
        f.playlist.currentIndex = s.from;
        f.playlist.playNextChapter();
        EXPECT_EQ(f.playlist.currentIndex, s.index);
        EXPECT_EQ(f.player.isPlaying.value(), s.playing);
        EXPECT_EQ(f.player.fileName, s.file);
    }
    // What the mini player's Next does from each chapter.
    using Next = ChapterPlaylist::NextStep;
    const std::vector<Next> next = {Next::playNext, Next::playNext, Next::openNext, Next::openCurrent, Next::openCurrent};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ChapterPlaylist::nextStep(f.book, i), next[i]) << i;
}

TEST(ChapterPlaylist, AChosenChapterAlreadyLoadedOrOpenLeavesThePlayerAlone) {
    PlaylistFixture f;
    f.playlist.chooseChapter("b", f.book.chapters, 1, false);
    EXPECT_EQ(f.player.fileName, "b_c1");
    EXPECT_FALSE(f.player.isPlaying.value());

    f.playlist.currentIndex = 99;
    f.playlist.chooseChapter("b", f.book.chapters, 1, true);
    EXPECT_EQ(f.playlist.currentIndex, 99) << "the file is loaded already";
    EXPECT_FALSE(f.player.isPlaying.value());

    f.playlist.chooseChapter("b", f.book.chapters, 4, true);
    EXPECT_EQ(f.playlist.currentIndex, 4) << "an open chapter becomes current";
    EXPECT_EQ(f.player.fileName, "b_c1");
    EXPECT_EQ(f.journal.size(), 1u);
}

TEST(ChapterPlaylist, TheEndOfAChapterMovesOnWithoutTheScreensAndARemovedBookStopsIt) {
    PlaylistFixture f;
    f.playlist.chooseChapter("b", f.book.chapters, 0, true);
    f.player.seek(f.player.duration.value() - 0.15);
    ASSERT_TRUE(f.env.runUntil([&] { return f.player.fileName == "b_c1"; }));
    EXPECT_TRUE(f.player.isPlaying.value());
    EXPECT_EQ(f.playlist.currentIndex, 1);
    EXPECT_EQ(f.journal.back(), "will play 1 over -") << "the finished file was unloaded first";

    ModelManagerImpl::shared().removeBookFromLibrary("b");
    EXPECT_EQ(f.journal.back(), "stopped");
    EXPECT_FALSE(f.player.isLoaded());
    // The list stays, but its book is gone: playing it does nothing.
    f.playlist.playCurrentChapter(true);
    EXPECT_FALSE(f.player.isLoaded());
    EXPECT_EQ(f.journal.back(), "stopped");
}

TEST(ChapterPlaylist, AHeardChapterIsOneStoreWriteAndOnePublicationOfChapterAndProgress) {
    PlaylistFixture f;
    auto& store = ModelManagerImpl::shared();
    auto& settings = UserDefaultService::shared();
    settings.flushLibraryWrites();
    int published = 0;
    DisposeBag counting;
    store.libraryPublisher.asObservable().skip(1).subscribe([&](const LibrarySnapshot&) { ++published; }).disposed(counting);
    const auto writesBefore = settings.libraryWritesMade();

    ChapterPlaylist::recordProgress(f.book, 2);
    settings.flushLibraryWrites();
    EXPECT_EQ(published, 1);
    EXPECT_EQ(settings.libraryWritesMade() - writesBefore, 1u);
    const auto stored = settings.library().at(0);
    EXPECT_EQ(stored.lastReadChapter, 2);
    EXPECT_FLOAT_EQ(stored.lastReadPercent, 60.0f);
    EXPECT_EQ(*store.libraryPublisher.value().find("b"), stored);

    // Outside the book nothing is written or published.
    ChapterPlaylist::recordProgress(f.book, 5);
    ChapterPlaylist::recordProgress(f.book, -1);
    settings.flushLibraryWrites();
    EXPECT_EQ(published, 1);
    EXPECT_EQ(settings.libraryWritesMade() - writesBefore, 1u);
}
