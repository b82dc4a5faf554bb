#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Io/KeyValueStore.h"
#include "Io/NewestAtFirst.h"
#include "Io/OpeningStop.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Models/JsonCoding.h"
#include "Rx/SharedSchedulers.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/HeldQueue.h"
#include "Support/Core/SqliteCallWatch.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;
namespace fs = std::filesystem;

using test::firstColumn;

namespace {

BookModel book(int i, const std::string& title = "") {
    return test::BookBuilder("b" + std::to_string(i)).title(title.empty() ? "Book " + std::to_string(i) : title);
}

void exec(sqlite3* db, const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
}

// Points the closed store's index of `table` (books, or settings_values) at the wrong rows: its entry
// for each row names the id `idAt` gives from the row's `id` (books) or `key` (settings). Built as a
// decoy table's index and swapped in through the schema; PRAGMA quick_check still passes.
void misdirectIndex(const fs::path& file, const std::string& table, int count, const std::string& idAt) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    exec(db, "CREATE TABLE decoy (id TEXT PRIMARY KEY NOT NULL, json TEXT NOT NULL)");
    exec(db, "INSERT INTO decoy (rowid, id, json) SELECT rowid, " + idAt + ", '' FROM " + table);
    ASSERT_EQ(firstColumn(file, "SELECT count(*) FROM decoy"), std::to_string(count));
    const auto index = firstColumn(file, ("SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_" + table + "_1'").c_str());
    const auto decoy = firstColumn(file, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_decoy_1'");
    ASSERT_FALSE(index.empty() || decoy.empty());
    exec(db, "PRAGMA writable_schema=ON");
    exec(db, "UPDATE sqlite_master SET rootpage = " + decoy + " WHERE name = 'sqlite_autoindex_" + table + "_1'");
    exec(db, "UPDATE sqlite_master SET rootpage = " + index + " WHERE name = 'sqlite_autoindex_decoy_1'");
    exec(db, "PRAGMA writable_schema=OFF");
    sqlite3_close(db);
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    exec(db, "DROP TABLE decoy");
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);
}

// By default ids no book has, so a look-up of a stored id finds nothing.
void misdirectBooksIndex(const fs::path& file, int count, const std::string& idAt = "'elsewhere-' || id") {
    misdirectIndex(file, "books", count, idAt);
}

// A returning user's library stored in `folder`, with `more` written before the store closes.
void storeLibrary(const fs::path& folder, const std::vector<BookModel>& books,
                  const std::function<void(UserDefaultService&)>& more = {}) {
    UserDefaultService settings(folder);
    ASSERT_TRUE(settings.setLibrary(books));
    if (more) more(settings);
}

// Runs each of `sql` on the closed store `file` behind its back, as an earlier version's writes left it.
void runOnClosedStore(const fs::path& file, const std::vector<const char*>& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    for (const char* each : sql) exec(db, each);
    sqlite3_close(db);
}

}  // namespace

// A long read of the records holds the store's lock while SQLite reads (here: held in its first file
// call); a read of a setting and the opening report on the main thread answer meanwhile.
TEST(StoreThreads, AMainThreadReadDoesNotWaitForALongReadOnAnotherThread) {
    test::TestEnvironment env;
    test::SqliteCallWatch watch;
    KeyValueStore store(env.home / "settings.sqlite");
    KeyValueStore::RecordChange books;
    for (int i = 0; i < 100; ++i) books.put.emplace_back("b" + std::to_string(i), std::string(2000, 'x'));
    books.entries = {{"countryId", "\"fr\""}, {"suggestionBook", std::string(2'000'000, 's')}};
    ASSERT_TRUE(store.changeRecords(books));

    std::size_t seen = 0;
    std::thread reader([&] {
        watch.holdThisThread();
        store.forEachRecord([&](std::string_view, std::string_view) { ++seen; });
    });
    ASSERT_TRUE(watch.waitUntilHeld());
    EXPECT_EQ(store.text("countryId"), "\"fr\"");
    EXPECT_EQ(store.text("suggestionBook")->size(), 2'000'000u);
    EXPECT_EQ(store.openingReport().opening, KeyValueStore::Opening::opened);
    EXPECT_FALSE(watch.timedOut()) << "the main thread waited for the long read";
    watch.release();
    reader.join();
    EXPECT_EQ(seen, 100u);
}

// A setting written on the main thread is read back at once and made durable on the writer, in order
// with the library's writes: the main thread never syncs.
TEST(StoreThreads, AMainThreadWriteIsHeldAtOnceAndSyncedOnTheWriter) {
    test::TestEnvironment env;
    test::SqliteCallWatch watch;
    std::optional<UserDefaultService> settings(std::in_place, env.home);
    const auto main = std::this_thread::get_id();
    const auto syncedBefore = watch.syncsOn(main);  // the opening's, off the main thread in the app
    {
        test::HeldQueue busy(sharedSchedulers().background);  // the writer is behind other work
        settings->saveBook(std::make_shared<const BookModel>(book(1)));
        EXPECT_TRUE(settings->setLogoApp("AppIcon_2"));
        EXPECT_TRUE(settings->setCountryId("fr"));
        EXPECT_TRUE(settings->setCountryId("de"));
        EXPECT_EQ(settings->logoApp(), "AppIcon_2");
        EXPECT_EQ(settings->countryId(), "de");
        EXPECT_EQ(watch.syncsOn(main), syncedBefore) << "the main thread synced a write";
        busy.release();
        settings->flushLibraryWrites();
        EXPECT_FALSE(busy.timedOut());
    }
    EXPECT_EQ(watch.syncsOn(main), syncedBefore) << "the main thread synced a write";
    EXPECT_GT(watch.syncs(), syncedBefore);
    settings.reset();
    UserDefaultService reopened(env.home);
    EXPECT_EQ(reopened.logoApp(), "AppIcon_2");
    EXPECT_EQ(reopened.countryId(), "de");
    EXPECT_EQ(reopened.library().size(), 1u);
}

// An index whose entries point at the wrong rows passes the open's quick check; a book saved before the
// full check finds its row past it. The full check once the library is in finds the index and rebuilds it,
// one row per book (its newest text, in its place) and no book lost; a settings index pointing nowhere the
// same way.
TEST(StoreThreads, AnIndexTheQuickCheckPassesIsFoundOnceTheLibraryIsInAndRebuiltWithOneRowPerBook) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"books index pointing at other keys", [](const fs::path& f) { misdirectBooksIndex(f, 3); }},
        {"settings index pointing nowhere", [](const fs::path& f) { ASSERT_TRUE(test::damageSettingsIndex(f)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        const fs::path file = env.home / "settings.sqlite";
        storeLibrary(env.home, {book(0), book(1), book(2)}, [](UserDefaultService& settings) {
            settings.setCountryId("fr");
            settings.setIsFirstLaunch(false);
        });
        c.damage(file);
        ASSERT_EQ(firstColumn(file, "PRAGMA quick_check"), "ok");
        ASSERT_NE(firstColumn(file, "PRAGMA integrity_check"), "ok");

        // Book 1 saved again before the check: in its own row, wherever the index points.
        test::ConsoleCapture console;
        auto& settings = UserDefaultService::resetSharedForTesting();
        settings.saveBook(std::make_shared<const BookModel>(book(1, "Book 1, read on")));
        settings.flushLibraryWrites();
        ASSERT_EQ(firstColumn(file, "SELECT count(*) FROM books NOT INDEXED"), "3");

        ASSERT_TRUE(test::startStoresWithRemoteConfig(env));
        settings.flushLibraryWrites();
        EXPECT_EQ(firstColumn(file, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(firstColumn(file, "SELECT count(*) FROM books NOT INDEXED"), "3");
        EXPECT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::opened) << "more than the index was replaced";
        EXPECT_FALSE(fs::exists(env.home / "settings.damaged-1700000000.sqlite"));
        EXPECT_EQ(settings.library(), (std::vector<BookModel>{book(0), book(1, "Book 1, read on"), book(2)}));
        EXPECT_EQ(settings.countryId(), "fr");
        EXPECT_FALSE(UserDefaultService::resetSharedForTesting().isFirstLaunch());
        EXPECT_TRUE(console.contains("its indexes were rebuilt")) << console.text();
    }
}

// What the session shows and writes follows what the full check keeps: rows sharing an id (added through
// an index that did not see the first) show as one book with the newest text, and a page turn keeps it;
// a save queued before the check, with the index pointing each of two books at the other's row, changes
// its own book and no other.
TEST(StoreThreads, TheShelfAndTheWritesBeforeTheFullCheckFollowTheRowsNotAMisleadingIndex) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        const char* book1;  // book 1's title as its newest row holds it
    };
    const std::vector<Case> cases = {
        {"book 1 stored twice, the newer row last",
         [](const fs::path& f) {
             misdirectBooksIndex(f, 3);
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(f.c_str(), &db), SQLITE_OK);
             EXPECT_TRUE(test::putBookRow(db, book(1, "Book 1, newest")));
             exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
             sqlite3_close(db);
             ASSERT_EQ(firstColumn(f, "SELECT count(*) FROM books NOT INDEXED WHERE id = 'b1'"), "2");
         },
         "Book 1, newest"},
        {"the index pointing book 1 at book 2's row and back",
         [](const fs::path& f) { misdirectBooksIndex(f, 3, "CASE id WHEN 'b1' THEN 'b2' WHEN 'b2' THEN 'b1' ELSE id END"); },
         "Book 1, older"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        const fs::path file = env.home / "settings.sqlite";
        storeLibrary(env.home, {book(0), book(1, "Book 1, newest"), book(2)});
        // Book 1's first row holds an older text: the one a wrong pick would show.
        runOnClosedStore(file, {"UPDATE books SET json = replace(json, 'Book 1, newest', 'Book 1, older') WHERE id = 'b1'"});
        c.damage(file);
        ASSERT_EQ(firstColumn(file, "PRAGMA quick_check"), "ok");

        // A save queued before the check: book 2 read on.
        auto& settings = UserDefaultService::resetSharedForTesting();
        settings.saveBook(std::make_shared<const BookModel>(book(2, "Book 2, read on")));
        ASSERT_TRUE(test::startStoresWithRemoteConfig(env));
        auto& store = ModelManagerImpl::shared();
        const auto shelf = store.libraryPublisher.value();
        std::vector<std::string> shown;
        for (std::size_t i = 0; i < shelf.size(); ++i) shown.push_back(shelf.at(i)->id + ": " + shelf.at(i)->title);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (std::vector<std::string>{"b0: Book 0", std::string("b1: ") + c.book1, "b2: Book 2, read on"}));

        // A page turn of book 1 keeps its text.
        store.recordReadingPosition("b1", 1, 50.0f);
        settings.flushLibraryWrites();
        EXPECT_EQ(firstColumn(file, "PRAGMA integrity_check"), "ok");
        auto expected = std::vector<BookModel>{book(0), book(1, c.book1), book(2, "Book 2, read on")};
        expected[1].lastReadChapter = 1;
        expected[1].lastReadPercent = 50.0f;
        EXPECT_EQ(settings.library(), expected);
    }
}

// Rows an earlier write through a misleading index left named after another book than the one they hold:
// each book shows once, with its newest text, wherever its rows are; a row that is only a copy of another
// book adds nothing; a book whose own row holds another book is still there. A page turn of one book keeps
// its newest text and changes no other book, the rows are each under their book's own id from then on,
// and the next start finds the same.
TEST(StoreThreads, RowsNamedAfterAnotherBookGiveEachBookOnceWithItsNewestTextAndAPageTurnKeepsIt) {
    struct Case {
        const char* name;
        std::vector<const char*> sql;  // what the earlier writes left in the rows
        std::vector<BookModel> books;  // one per book, as shown
        const char* turned;            // the book whose page is turned
    };
    const std::vector<Case> cases = {
        {"row b1 holds book 2's older text, row b2 its newest",
         {"UPDATE books SET json = (SELECT replace(json, 'Book 2', 'Older title') FROM books WHERE id = 'b2') WHERE id = 'b1'"},
         {book(0), book(2)},
         "b2"},
        {"rows b1 and b2 hold each other's book",
         {"UPDATE books SET id = 'swap' WHERE id = 'b1'", "UPDATE books SET id = 'b1' WHERE id = 'b2'",
          "UPDATE books SET id = 'b2' WHERE id = 'swap'"},
         {book(0), book(2), book(1)},
         "b1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        const fs::path file = env.home / "settings.sqlite";
        storeLibrary(env.home, {book(0), book(1), book(2)});
        runOnClosedStore(file, c.sql);
        ASSERT_EQ(firstColumn(file, "PRAGMA integrity_check"), "ok");

        auto& settings = UserDefaultService::resetSharedForTesting();
        ASSERT_TRUE(test::startStoresWithRemoteConfig(env));
        auto& store = ModelManagerImpl::shared();
        auto shown = [&] {
            const auto shelf = store.libraryPublisher.value();
            std::vector<BookModel> books;
            for (std::size_t i = 0; i < shelf.size(); ++i) books.push_back(*shelf.at(i));
            std::sort(books.begin(), books.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
            return books;
        };
        auto expected = c.books;
        std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        EXPECT_EQ(shown(), expected);

        // One book's page turned: its own text is kept, and no other book is changed.
        for (auto& b : expected) {
            if (b.id != c.turned) continue;
            store.recordReadingPosition(b.id, 1, 50.0f);
            b.lastReadChapter = 1;
            b.lastReadPercent = 50.0f;
        }
        settings.flushLibraryWrites();
        EXPECT_EQ(shown(), expected);
        auto stored = settings.library();
        std::sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        EXPECT_EQ(stored, expected);
        for (const auto& b : expected)
            EXPECT_EQ(decodeJsonText<BookModel>(firstColumn(file, ("SELECT json FROM books WHERE id = '" + b.id + "'").c_str())), b);
        EXPECT_EQ(firstColumn(file, "SELECT count(*) FROM books"), std::to_string(expected.size()));

        // The next start's load gives the same.
        auto next = UserDefaultService(env.home).loadLibrary().books;
        std::sort(next.begin(), next.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        EXPECT_EQ(next, expected);
    }
}

// A stop (the app closing) ends the library's load and the full check, reading on or not, and changes
// nothing of the file; a change made after it is still stored.
TEST(StoreThreads, AStopEndsTheLoadAndTheFullCheckWithoutChangingTheFile) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    storeLibrary(env.home, {book(0), book(1), book(2)});
    misdirectBooksIndex(file, 3);
    for (const bool midway : {false, true}) {
        SCOPED_TRACE(midway ? "stopped while the check reads" : "stopped before");
        auto stop = std::make_shared<OpeningStop>();
        UserDefaultService settings(env.home, stop);
        KeyValueStore::Check checked = KeyValueStore::Check::whole;
        if (midway) {
            test::SqliteCallWatch watch;
            std::thread checker([&] {
                watch.holdThisThread();
                checked = settings.checkStoreWhole();
            });
            ASSERT_TRUE(watch.waitUntilHeld());
            stop->stop();
            watch.release();
            checker.join();
            EXPECT_FALSE(watch.timedOut());
        } else {
            stop->stop();
            const auto loaded = settings.loadLibrary();
            EXPECT_TRUE(loaded.stopped);
            EXPECT_TRUE(loaded.books.empty());
            checked = settings.checkStoreWhole();
        }
        EXPECT_EQ(checked, KeyValueStore::Check::notChecked);
        EXPECT_NE(firstColumn(file, "PRAGMA integrity_check"), "ok") << "the check went on after the stop";
        EXPECT_TRUE(settings.setCountryId(midway ? "de" : "fr"));
        settings.flushLibraryWrites();
        EXPECT_EQ(firstColumn(file, "SELECT value FROM settings_values NOT INDEXED WHERE key = 'countryId'"),
                  midway ? "\"de\"" : "\"fr\"");
    }
    EXPECT_EQ(firstColumn(file, "SELECT count(*) FROM books NOT INDEXED"), "3");
}

// The store's long reads (the library's load, then the full check) hold up nothing the person waits for:
// while they are under way, a setting's change reaches the disk and work queued for a reply is done.
TEST(StoreThreads, WhileTheLibraryLoadsAndIsCheckedAChangeReachesTheDiskAndAReplyIsRead) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    storeLibrary(env.home, {book(0), book(1), book(2)});
    auto& settings = UserDefaultService::resetSharedForTesting();
    test::HeldQueue reading(sharedSchedulers().storeReader);
    auto& store = ModelManagerImpl::resetSharedForTesting();
    EXPECT_TRUE(settings.setIsFirstLaunch(false));
    settings.flushLibraryWrites();
    EXPECT_EQ(firstColumn(file, "SELECT value FROM settings_values WHERE key = 'isFirstLaunch'"), "false");
    std::atomic<bool> replyRead = false;
    sharedSchedulers().background->schedule([&] { replyRead = true; });
    ASSERT_TRUE(env.runUntil([&] { return replyRead.load(); }));
    // Still held: a load that is in would answer at once.
    bool loaded = false;
    store.whenLoaded([&] { loaded = true; });
    EXPECT_FALSE(loaded) << "the load was not among the store's long reads";
    reading.release();
    ASSERT_TRUE(env.runUntil([&] { return loaded; }));
    EXPECT_FALSE(reading.timedOut());
    store.reloadLibrary();
    EXPECT_EQ(store.libraryPublisher.value().size(), 3u);
}

// A settings service let go right after its state store, as a short-lived tool does: the whole check the
// library's load leaves running reads the service's store until it ends, so the service's end waits for it.
TEST(StoreThreads, ASettingsServiceLetGoRightAfterItsStateStoreIsNotReadAfterItsEnd) {
    test::TestEnvironment env;
    std::vector<BookModel> books;
    for (int i = 0; i < 400; ++i) books.push_back(test::BookBuilder("b" + std::to_string(i)).introduction(std::string(40'000, 'x')));
    {
        UserDefaultService settings(env.home);
        ASSERT_TRUE(settings.setLibrary(books));
    }
    std::ofstream(env.home / "remote.json") << "{}";
    for (int round = 0; round < 3; ++round) {
        auto settings = std::make_unique<UserDefaultService>(env.home);
        RemoteConfigService config(std::make_shared<RemoteConfigFileSource>(env.home / "remote.json"));
        auto remote = std::make_unique<RemoteConfigManagerImpl>(*settings, config);
        auto state = std::make_unique<ModelManagerImpl>(*settings, *remote);
        // In once the load hands it over; the check behind it has only begun.
        EXPECT_EQ(state->booksSetAside(), 0u);
        state.reset();
        remote.reset();
        settings.reset();
    }
    EXPECT_EQ(firstColumn(env.home / "settings.sqlite", "SELECT count(*) FROM books"), "400");
}

// A setting written while the library is read, through a settings index that leads elsewhere, rebuilds
// the indexes and makes a book's two rows one (the newest text at the first's place) after the reading
// has passed the first: the reading gives that book again with the newest text, which takes the older
// one's place, and the page turn that follows stores the newest text, not the older one over it.
TEST(StoreThreads, ABookMadeOneByAWriteWhileTheLibraryIsReadIsGivenAgainWithItsNewestText) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    constexpr int count = 40;  // more than one batch of the reading
    {
        UserDefaultService settings(env.home);
        std::vector<BookModel> books;
        for (int i = 0; i < count; ++i) books.push_back(book(i, i == 1 ? "Book 1, newest" : ""));
        ASSERT_TRUE(settings.setLibrary(books));
        ASSERT_TRUE(settings.setIsFirstLaunch(false));
    }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        exec(db, "UPDATE books SET json = replace(json, 'Book 1, newest', 'Book 1, older') WHERE id = 'b1'");
        sqlite3_close(db);
    }
    // Book 1 stored again at the end, with the newest text; the settings index leads nowhere.
    misdirectBooksIndex(file, count);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_TRUE(test::putBookRow(db, book(1, "Book 1, newest")));
        exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
        sqlite3_close(db);
    }
    misdirectIndex(file, "settings_values", std::stoi(firstColumn(file, "SELECT count(*) FROM settings_values")),
                   "'elsewhere-' || key");
    ASSERT_EQ(firstColumn(file, "SELECT count(*) FROM books NOT INDEXED WHERE id = 'b1'"), "2");
    ASSERT_EQ(firstColumn(file, "PRAGMA quick_check"), "ok");

    KeyValueStore store(file);
    // The shelf as the library's load makes it.
    std::vector<std::pair<std::string, std::string>> shelf;
    NewestAtFirst places;
    int visits = 0;
    store.forEachRecord([&](std::string_view id, std::string_view text) {
        if (auto at = places.earlier(id, shelf.size())) shelf[*at].second = text;
        else shelf.emplace_back(id, text);
        // Between two batches of the reading: the start's first write.
        if (++visits == 32) {
            EXPECT_TRUE(store.setText("isFirstLaunch", "true"));
        }
    });
    ASSERT_EQ(shelf.size(), static_cast<std::size_t>(count));
    ASSERT_EQ(shelf[1].first, "b1");
    EXPECT_NE(shelf[1].second.find("Book 1, newest"), std::string::npos) << "the session holds the older text";

    // A page turn stores the book as the session holds it.
    auto turned = decodeJsonText<BookModel>(shelf[1].second);
    ASSERT_TRUE(turned);
    turned->lastReadChapter = 1;
    ASSERT_TRUE(store.changeRecords({{{"b1", *encodeJsonText(*turned)}}, {}, {}, false}));
    EXPECT_EQ(firstColumn(file, "SELECT count(*) FROM books NOT INDEXED WHERE id = 'b1'"), "1");
    EXPECT_NE(firstColumn(file, "SELECT json FROM books WHERE id = 'b1'").find("Book 1, newest"), std::string::npos);
}

namespace {
// Every connection SQLite closes while the test runs is checked against the stop: none may still be one
// it would interrupt.
std::atomic<OpeningStop*> watchedStop = nullptr;
std::atomic<int> closedWhileAimedAt = 0;

int traceCloses(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
    sqlite3_trace_v2(
        db, SQLITE_TRACE_CLOSE,
        [](unsigned, void*, void* closing, void*) {
            if (OpeningStop* stop = watchedStop.load()) {
                const auto aimed = stop->interruptible();
                if (std::find(aimed.begin(), aimed.end(), static_cast<sqlite3*>(closing)) != aimed.end()) ++closedWhileAimedAt;
            }
            return 0;
        },
        nullptr);
    return SQLITE_OK;
}

}  // namespace

// Damage met while the whole check rebuilds the indexes replaces the connection under the rebuild: no
// stop is aimed at the closed connection then, and a stop after it still ends the app's reads.
TEST(StoreThreads, DamageMetInTheCheckRebuildLeavesNoStopAimedAtTheClosedConnection) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    // Larger than SQLite's page cache, so that the rebuild reads the damaged page from the file; each
    // book within a page, so that the damage is met where its id is.
    constexpr int count = 2500;
    {
        UserDefaultService settings(env.home);
        std::vector<BookModel> books;
        for (int i = 0; i < count; ++i) {
            auto b = book(i);
            for (int n = 0; n < 150; ++n) b.introduction += "book-" + std::to_string(i) + "-";
            books.push_back(b);
        }
        ASSERT_TRUE(settings.setLibrary(books));
    }
    misdirectBooksIndex(file, count);
    auto stop = std::make_shared<OpeningStop>();
    watchedStop = stop.get();
    closedWhileAimedAt = 0;
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(&traceCloses)), SQLITE_OK);
    {
        UserDefaultService settings(env.home, stop);
        ASSERT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::opened);
        ASSERT_TRUE(test::zeroPageHolding(file, "book-7-book-7-"));
        EXPECT_EQ(settings.checkStoreWhole(), KeyValueStore::Check::replaced);
        EXPECT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::setAside);
        stop->stop();
        EXPECT_TRUE(settings.loadLibrary().stopped);
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&traceCloses));
    watchedStop = nullptr;
    EXPECT_EQ(closedWhileAimedAt.load(), 0) << "a connection was closed while a stop was aimed at it";
}
