/*
 * Tests for the shared ModelManagerImpl, the LibrarySnapshot it publishes and the bundled JSON
 * loaders. Each model test builds a Fixture, which writes an empty remote config file and installs
 * a RemoteConfigService over it, and then drives the store through its public calls. The tests
 * compare what the publishers show (library, recent list, suggestions, search results) with the
 * rows UserDefaultService keeps. Writes to those rows are queued, so each comparison first flushes
 * them or runs the environment until the awaited state arrives.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "Models/JsonCoding.h"
#include "Platform/Console.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Services/AudioFileService.h"
#include "Services/JsonService.h"
#include "Services/MiniPlayerControl.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Rx/SharedSchedulers.h"
#include "Support/Core/FullDisk.h"
#include "Support/Core/HeldQueue.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

namespace {

// Members start in declaration order, so env exists and env.home is set before configFile is built
// from it.
struct Fixture {
    test::TestEnvironment env;
    std::filesystem::path configFile = env.home / "remote.json";
    Fixture() {
        // The file must hold an empty JSON object before the service that reads it is made shared
        // in the next statement.
        std::ofstream(configFile) << "{}";
        RemoteConfigService::setShared(
            std::make_shared<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(configFile)));
    }
    ModelManagerImpl& store() { return ModelManagerImpl::shared(); }
    UserDefaultService& settings() { return UserDefaultService::shared(); }
    // The stored rows, once the queued writes are in.
    KeyValueStore::Entries storedBooks() {
        settings().flushLibraryWrites();
        return settings().keyValueStore().records();
    }
};

// The open time drives library order and the percent drives the recent list. For example,
// book("B", 300, 100) is the newest opened and fully read, with chapters "B_c0" and "B_c1".
BookModel book(const std::string& id, std::int64_t openTime, float percent, int chapters = 2) {
    return test::BookBuilder(id)
        .title("Book " + id)
        .openedAt(openTime)
        .lastRead(0, percent)
        .chapters(chapters, [&](int i) { return test::ChapterBuilder(id + "_c" + std::to_string(i)).title("Chapter"); });
}

// Works on any range whose elements have an id, both the published vectors and a LibrarySnapshot,
// keeping iteration order.
template <class Books>
std::vector<std::string> ids(const Books& books) {
    std::vector<std::string> out;
    for (auto& b : books) out.push_back(b.id);
    return out;
}

// Records the order in which the player was stopped and files were deleted.
struct RecordingPlayer : MiniPlayerControl {
    std::string playing;
    // Not owned; the vector must outlive every call to stopMiniPlayer.
    std::vector<std::string>* events;
    std::string idBook() const override { return playing; }
    void stopMiniPlayer() override { events->push_back("stop"); }
};

}  // namespace

// Opened at A 100, B 300, C 200 and D 200, the library reads B, C, D, A; the tie at 200 keeps
// insertion order. B is at 100% and never recent. The unfinished C, D and A are cut to the count:
// 2 gives C, D; 10 gives all three; 0 and -1 give none.
TEST(ModelManager, LibraryIsNewestOpenedFirstAndRecentHoldsUnfinishedBooksUpToTheRemoteCount) {
    Fixture f;
    auto& store = f.store();
    for (auto& b : {book("A", 100, 50), book("B", 300, 100), book("C", 200, 0), book("D", 200, 10)}) store.addBookToLibrary(b);
    const auto storedBefore = f.storedBooks();

    struct Case {
        std::int64_t count;
        std::vector<std::string> recent;
    };
    for (const auto& c : std::vector<Case>{{2, {"C", "D"}}, {10, {"C", "D", "A"}}, {0, {}}, {-1, {}}}) {
        // The limits are read, changed and pushed back through the publisher before each reload,
        // so the reload sees the new count.
        auto limits = store.remoteConfigManager.limitConfigValue();
        limits.bookRecentlyCount = c.count;
        store.remoteConfigManager.limitConfigPublisher.accept(limits);
        store.reloadLibrary();
        EXPECT_EQ(ids(store.libraryPublisher.value()), (std::vector<std::string>{"B", "C", "D", "A"}));
        EXPECT_EQ(ids(store.recentListPublisher.value()), c.recent) << c.count;
    }
    // Neither config changes nor reloads rewrite the stored rows, and the store keeps insertion
    // order; only the published view is sorted.
    EXPECT_EQ(f.storedBooks(), storedBefore);
    EXPECT_EQ(ids(f.settings().library()), (std::vector<std::string>{"A", "B", "C", "D"}));
}

// Each step changes one book in place. The recent list it leaves must match what a full
// reloadLibrary rebuilds from the same books.
TEST(ModelManager, ChangesInPlaceKeepTheRecentBooksAsAWholeReloadWouldMakeThem) {
    Fixture f;
    auto& store = f.store();
    for (auto& b : {book("A", 100, 50), book("B", 300, 100), book("C", 200, 0)}) store.addBookToLibrary(b);
    auto limits = store.remoteConfigManager.limitConfigValue();
    limits.bookRecentlyCount = 2;
    store.remoteConfigManager.limitConfigPublisher.accept(limits);
    store.reloadLibrary();
    // B is finished, so with a count of 2 the recent list is the unfinished C (opened at 200) then
    // A (opened at 100).
    ASSERT_EQ(ids(store.recentListPublisher.value()), (std::vector<std::string>{"C", "A"}));

    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> recent;
    };
    // Finishing C drops it; reading B at 50% brings it back ahead of A, since B was opened latest.
    // The last step changes the count without a reload, so the in-place update must read the
    // current count.
    const Step steps[] = {
        {"a recent book read on", [&] { store.recordReadingPosition("C", 1, 40); }, {"C", "A"}},
        {"a recent book finished", [&] { store.setLibraryBookProgress("C", 100); }, {"A"}},
        {"a finished book opened again", [&] { store.recordReadingPosition("B", 0, 50); }, {"B", "A"}},
        {"the remote count changed meanwhile", [&] {
             limits.bookRecentlyCount = 1;
             store.remoteConfigManager.limitConfigPublisher.accept(limits);
             store.recordReadingPosition("A", 1, 60);
         }, {"B"}},
    };
    for (const auto& step : steps) {
        step.change();
        const auto inPlace = ids(store.recentListPublisher.value());
        EXPECT_EQ(inPlace, step.recent) << step.what;
        store.reloadLibrary();
        EXPECT_EQ(ids(store.recentListPublisher.value()), inPlace) << step.what;
        // Reading positions never move a book in the library order, which stays B, C, A at every
        // step.
        EXPECT_EQ(ids(store.libraryPublisher.value()), (std::vector<std::string>{"B", "C", "A"})) << step.what;
    }
    // Every stored row equals its published copy, so the in-place changes reached the store. The
    // find result is dereferenced, so each stored id must be in the snapshot.
    for (const auto& stored : f.settings().library()) EXPECT_EQ(*store.libraryPublisher.value().find(stored.id), stored);
}

// The sizes and positions put the replaced book on both sides of 64 as well as at both ends.
TEST(LibrarySnapshot, ReplacingABookSharesEveryOtherBookAndLeavesTheOldSnapshotAsItWas) {
    for (std::size_t size : {1u, 63u, 64u, 65u, 200u}) {
        std::vector<BookModel> books;
        for (std::size_t i = 0; i < size; ++i) books.push_back(book("b" + std::to_string(i), 0, 0, 0));
        const LibrarySnapshot before(books);
        for (std::size_t at : {std::size_t{0}, size / 2, std::size_t{63}, std::size_t{64}, size - 1}) {
            // Positions past the end are skipped; size 1 tests only position 0, three times.
            if (at >= size) continue;
            const std::string id = "b" + std::to_string(at);
            ASSERT_EQ(before.position(id), at);
            auto changed = std::make_shared<const BookModel>(book(id, 0, 42, 0));
            const LibrarySnapshot after = before.replacing(at, changed);
            ASSERT_EQ(after.size(), size);
            for (std::size_t i = 0; i < size; ++i) {
                if (i == at) continue;
                // Every position other than the replaced one must compare equal to the old
                // snapshot's entry.
                ASSERT_EQ(after.at(i), before.at(i)) << size << " " << at << " " << i;
            }
            EXPECT_EQ(after.findShared(id), changed) << size << " " << at;
            EXPECT_EQ(before.find(id)->lastReadPercent, 0.0f) << "the old snapshot is untouched";
            EXPECT_EQ(after.find("b0")->id, "b0");
            EXPECT_EQ(std::distance(after.begin(), after.end()), static_cast<std::ptrdiff_t>(size));
            EXPECT_EQ(after.end()[-1].id, "b" + std::to_string(size - 1));

            // Another id in that place: lookups follow it.
            const LibrarySnapshot renamed = before.replacing(at, std::make_shared<const BookModel>(book("new", 0, 0, 0)));
            EXPECT_EQ(renamed.position("new"), at);
            EXPECT_EQ(renamed.find(id), nullptr);
        }
    }
}

// Chapter 0 gets an audio name first, so the test can check that saving a summary keeps it.
TEST(ModelManager, SavingSummariesFillsChaptersAndMarksTheBookDoneOnlyWhenAllAreDone) {
    Fixture f;
    auto& store = f.store();
    auto b = book("B", 1, 0);
    b.chapters[0].chapterAudio = "B_B_c0";
    store.addBookToLibrary(b);

    // The console lines give the chapter before and after (printed by the writer, so read once the
    // writes are in).
    test::ConsoleCapture console;
    store.saveChapterSummary("B", "B_c0", "text", {"i1", "i2"});
    auto saved = f.settings().library()[0];
    // The expected fields are id, title, summary, ideas, the done flag set to true, and the audio
    // name left unchanged.
    EXPECT_EQ(saved.chapters[0], (ChapterModel{"B_c0", "Chapter", "text", {"i1", "i2"}, true, "B_B_c0"}));
    EXPECT_FALSE(saved.isDoneSummarise);
    EXPECT_TRUE(console.contains("===> OLD CHAPTER: " + encodeJsonText(b.chapters[0]).value() + "\n" +
                                 "===> NEW CHAPTER: " + encodeJsonText(saved.chapters[0]).value() + "\n" +
                                 "===> IS DONE BOOK: false\n"))
        << console.text();

    // The second and last chapter is saved with no ideas. Only now is every chapter done, and so
    // is the book.
    store.saveChapterSummary("B", "B_c1", "more", {});
    EXPECT_TRUE(f.settings().library()[0].isDoneSummarise);
    EXPECT_TRUE(console.contains("===> IS DONE BOOK: true")) << console.text();
    EXPECT_TRUE(store.libraryPublisher.value()[0].isDoneSummarise);

    // Unknown ids change nothing and publish nothing.
    const auto text = f.storedBooks();
    int emitted = 0;
    // skip(1) leaves out the first value delivered, so emitted counts only later publishes.
    auto sub = store.libraryPublisher.asObservable().skip(1).subscribe([&](const auto&) { ++emitted; });
    // A caller waiting on the write learns that nothing was stored, so a run never waits for ever.
    std::vector<std::optional<StoreError>> answers;
    auto answer = [&](const StoreResult& r) { answers.push_back(r.error()); };
    // An unknown book and an unknown chapter are each answered with bookGone. The answers arrive
    // later, hence the runUntil below.
    store.saveChapterSummary("nope", "B_c0", "x", {}, answer);
    store.saveChapterSummary("B", "nope", "x", {}, answer);
    store.markBookOpened("nope");
    store.removeBookFromLibrary("nope");
    EXPECT_EQ(f.storedBooks(), text);
    EXPECT_EQ(emitted, 0);
    ASSERT_TRUE(f.env.runUntil([&] { return answers.size() == 2; }));
    // value_or keeps an answer that carries no error from dereferencing an empty optional.
    for (const auto& error : answers) EXPECT_EQ(error.value_or(StoreError{}).kind, StoreError::Kind::bookGone);
}

TEST(ModelManager, ASummaryTakenBackAfterAFailedWriteIsTakenBackInTheStoreToo) {
    // The failing disk hook is installed before the Fixture builds any service.
    test::FullDisk::install();
    Fixture f;
    auto& store = f.store();
    store.addBookToLibrary(book("B", 1, 0));
    f.settings().flushLibraryWrites();

    // The summary's write fails on a failing disk; before its failure reaches the main thread, the disk
    // works again and a page turn stores the book, summary and all.
    std::optional<test::FailingDisk> failing(std::in_place);
    store.saveChapterSummary("B", "B_c0", "text", {"i1"});
    f.settings().flushLibraryWrites();
    failing.reset();
    store.recordReadingPosition("B", 1, 50.0f);
    f.settings().flushLibraryWrites();
    // Waits until the failed summary write reaches the main thread and the chapter's done flag is
    // cleared again in memory.
    ASSERT_TRUE(f.env.runUntil([&] {
        const auto b = store.libraryPublisher.value().findShared("B");
        return b && !b->chapters[0].isDoneSummarise;
    })) << "taken back in memory";
    // Flushed again, because taking the summary back may queue one more write.
    f.settings().flushLibraryWrites();

    const auto shown = store.libraryPublisher.value().findShared("B");
    const auto stored = f.settings().library();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].chapters[0], shown->chapters[0]) << "the store says what the screen says";
    // The page turn written after the failure survives the rollback, so only the summary is taken
    // back.
    EXPECT_EQ(stored[0].lastReadChapter, 1) << "the later change is kept";
}

TEST(ModelManager, RemovingThePlayingBookStopsThePlayerBeforeItsAudioIsDeleted) {
    Fixture f;
    auto& store = f.store();
    std::vector<std::string> events;
    // The player reports "P" as playing. Removing Q must not stop it, while removing P must stop
    // it before any file goes.
    auto player = std::make_shared<RecordingPlayer>();
    player->events = &events;
    player->playing = "P";
    MiniPlayerControl::setShared(player);

    for (auto id : {"P", "Q"}) {
        auto b = book(id, 1, 0);
        for (auto& c : b.chapters) {
            // Each chapter's audio is named book id, underscore, chapter id, and saved with three
            // bytes so there is a file to delete.
            c.chapterAudio = std::string(id) + "_" + c.id;
            AudioFileService::shared().saveAudio({1, 2, 3}, *c.chapterAudio);
        }
        store.addBookToLibrary(b);
    }
    auto listener = Console::addListener([&](const std::string& line) {
        // Deletions are seen only through this console line, which puts them in the same vector as
        // the stops.
        if (line.starts_with("🗑️ Deleted audio: ")) events.push_back("delete");
    });
    store.removeBookFromLibrary("Q");
    EXPECT_EQ(events, (std::vector<std::string>{"delete", "delete"}));
    events.clear();
    store.removeBookFromLibrary("P");
    // Removed before checking, so no later console line can add to events.
    Console::removeListener(listener);
    EXPECT_EQ(events, (std::vector<std::string>{"stop", "delete", "delete"}));
    EXPECT_TRUE(f.settings().library().empty());
    EXPECT_TRUE(std::filesystem::is_empty(*AudioFileService::shared().audioFolderURL()));
}

// The first config event loads the built-in noises, the light reading mode and six suggestions.
// Suggestions arrive asynchronously, hence runUntil.
TEST(ModelManager, FirstConfigurationLoadsDefaultsOnceAndLaterOnesDoNotReload) {
    Fixture f;
    auto& store = f.store();
    auto& manager = store.remoteConfigManager;
    manager.didGetConfigPublisher.accept(true);
    ASSERT_TRUE(f.env.runUntil([&] { return !store.suggestionBookPublisher.value().empty(); }));

    EXPECT_EQ(store.whiteNoiseArrayPublisher.value(), ModelManagerImpl::builtInNoises());
    EXPECT_EQ(f.settings().whiteNoiseList(), ModelManagerImpl::builtInNoises());
    EXPECT_EQ(store.readingModePublisher.value(), "light");
    EXPECT_EQ(f.settings().readOption().bgColor, "light");
    ASSERT_EQ(store.suggestionBookPublisher.value().size(), 6u);
    EXPECT_EQ(f.settings().suggestionBook(), store.suggestionBookPublisher.value());

    // With the stored noise list emptied, a second config event must leave it empty, which shows
    // it does not load defaults again.
    f.settings().setWhiteNoiseList({});
    manager.didGetConfigPublisher.accept(true);
    f.env.advance(0);
    EXPECT_TRUE(f.settings().whiteNoiseList().empty());
}

TEST(ModelManager, StoredStateIsReadOffTheMainThreadAndNothingStoredIsWrittenAgain) {
    Fixture f;
    auto& store = f.store();
    auto& kv = f.settings().keyValueStore();
    // Stored as another writer may have written them: spaced out, the keys in another order.
    const std::string suggestions = R"([ {"author": "A", "title": "One", "subtitle": "", "chapters": []},
        {"author": "B", "title": "Two", "subtitle": "s", "chapters": ["c"]} ])";
    const std::string noises =
        R"([ {"volume": 0.25, "idNoise": "rain", "icon": "ic_rain", "nameNoise": "Rain", "audio": "rain"} ])";
    ASSERT_TRUE(kv.setText("suggestionBook", suggestions).holds());
    ASSERT_TRUE(kv.setText("whiteNoiseList", noises).holds());
    // Lets the two setText writes land before the config event reads them.
    f.env.drainQueues();

    {
        // While the background queue is busy, the configuration's reload leaves the suggestions to it.
        test::HeldQueue busy(sharedSchedulers().background);
        store.remoteConfigManager.didGetConfigPublisher.accept(true);
        f.env.advance(0);
        EXPECT_TRUE(store.suggestionBookPublisher.value().empty()) << "decoded on the main thread";
        EXPECT_EQ(store.whiteNoiseArrayPublisher.value().size(), 1u);
    }
    // Once the queue is released, both stored suggestions decode, including the one with a chapter
    // list.
    ASSERT_TRUE(f.env.runUntil([&] { return store.suggestionBookPublisher.value().size() == 2; }));
    EXPECT_EQ(store.suggestionBookPublisher.value()[1].chapters, std::vector<std::string>{"c"});
    f.env.drainQueues();
    EXPECT_EQ(kv.text("suggestionBook"), suggestions);
    EXPECT_EQ(kv.text("whiteNoiseList"), noises);
}

// Appending the same book keeps both copies, and appending an empty page changes nothing. The
// console reports the count as 2.
TEST(ModelManager, AppendedSearchPagesKeepOrderAndRepeats) {
    Fixture f;
    auto& store = f.store();
    test::ConsoleCapture console;
    BookSearchModel x{"X", "", "a", {}};
    store.searchResultPublisher.accept({x});
    store.appendSearchResults({x});
    store.appendSearchResults({});
    EXPECT_EQ(store.searchResultPublisher.value().size(), 2u);
    EXPECT_TRUE(console.contains("load more count: 2"));

    // Pages on pages: every book in place, read by index and in order, and the books already
    // published are shared by the longer list, not copied into it.
    auto page = [](const std::string& prefix, int n) {
        std::vector<BookSearchModel> books;
        for (int i = 0; i < n; ++i) books.push_back({prefix + std::to_string(i), "", "a", {}});
        return books;
    };
    store.searchResultPublisher.accept(page("A", 3));
    const SearchResultList first = store.searchResultPublisher.value();
    store.appendSearchResults(page("B", 1));
    store.appendSearchResults(page("C", 4));
    const SearchResultList all = store.searchResultPublisher.value();
    std::vector<std::string> expected, byIndex, inOrder;
    for (const auto& prefix : {page("A", 3), page("B", 1), page("C", 4)})
        for (const auto& b : prefix) expected.push_back(b.title);
    for (std::size_t i = 0; i < all.size(); ++i) byIndex.push_back(all[i].title);
    for (const auto& b : all) inOrder.push_back(b.title);
    EXPECT_EQ(byIndex, expected);
    EXPECT_EQ(inOrder, expected);
    // The same address shows that the longer list shares the first page's storage.
    EXPECT_EQ(&all[0], &first[0]);
    EXPECT_EQ(first.size(), 3u) << "a published list never changes";
    // The equality compares contents: lists built by the same appends are equal, and lists of
    // different lengths are not.
    EXPECT_EQ(all, SearchResultList(page("A", 3)).appending(page("B", 1)).appending(page("C", 4)));
    EXPECT_FALSE(all == first.appending(page("C", 5)));
}

// The guide book decodes with every chapter marked done and an intro chapter with no ideas.
// Onboarding versions 1 and 2 each have 4 pages, whose highlight text appears in the title. An
// unknown version loads nothing.
TEST(JsonService, BundledFilesDecodeThroughTheirRecords) {
    test::TestEnvironment env;
    auto guide = JsonService::loadGuideExampleBook();
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->title, "Atomic Habits");
    EXPECT_EQ(guide->format, "key_idea");
    ASSERT_GT(guide->chapters.size(), 1u);
    EXPECT_EQ(guide->chapters[0].id, "intro_" + guide->id);
    EXPECT_EQ(guide->chapters[0].title, "Intro");
    EXPECT_TRUE(guide->chapters[0].ideas.empty());
    for (auto& c : guide->chapters) EXPECT_TRUE(c.isDoneSummarise);

    for (auto version : {"onboarding_v1", "onboarding_v2"}) {
        auto pages = JsonService::loadOnboardingPages(version);
        ASSERT_TRUE(pages) << version;
        EXPECT_EQ(pages->size(), 4u);
        for (auto& p : *pages) EXPECT_NE(p.title.find(p.textHighlight), std::string::npos) << p.title;
    }
    EXPECT_FALSE(JsonService::loadOnboardingPages("onboarding_v3"));
}
