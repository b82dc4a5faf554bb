#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <thread>

#include "Io/KeyValueStore.h"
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

// Points the closed store's books index at other keys: its entries name ids no book has, at the rowids of
// the books. Built as a decoy table's index and swapped in through the schema. A look-up of a stored id
// finds nothing, so saving that book adds a second row.
void misdirectBooksIndex(const fs::path& file, int count) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    exec(db, "CREATE TABLE decoy (id TEXT PRIMARY KEY NOT NULL, json TEXT NOT NULL)");
    exec(db, "INSERT INTO decoy (rowid, id, json) SELECT rowid, 'elsewhere-' || id, '' FROM books");
    ASSERT_EQ(firstColumn(file, "SELECT count(*) FROM decoy"), std::to_string(count));
    const auto books = firstColumn(file, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_books_1'");
    const auto decoy = firstColumn(file, "SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_decoy_1'");
    ASSERT_FALSE(books.empty() || decoy.empty());
    exec(db, "PRAGMA writable_schema=ON");
    exec(db, "UPDATE sqlite_master SET rootpage = " + decoy + " WHERE name = 'sqlite_autoindex_books_1'");
    exec(db, "UPDATE sqlite_master SET rootpage = " + books + " WHERE name = 'sqlite_autoindex_decoy_1'");
    exec(db, "PRAGMA writable_schema=OFF");
    sqlite3_close(db);
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    exec(db, "DROP TABLE decoy");
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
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

// An index whose entries point at the wrong rows passes the open's quick check; saving a book through it
// adds a second row. The full check once the library is in finds it and rebuilds the index, one row per
// book (its newest text, in its place) and no book lost; a settings index pointing nowhere the same way.
TEST(StoreThreads, AnIndexTheQuickCheckPassesIsFoundOnceTheLibraryIsInAndRebuiltWithOneRowPerBook) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        const char* rowsBefore;  // book rows once book 1 was saved again
    };
    const std::vector<Case> cases = {
        {"books index pointing at other keys", [](const fs::path& f) { misdirectBooksIndex(f, 3); }, "4"},
        {"settings index pointing nowhere", [](const fs::path& f) { ASSERT_TRUE(test::damageSettingsIndex(f)); }, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        const fs::path file = env.home / "settings.sqlite";
        {
            UserDefaultService settings(env.home);
            ASSERT_TRUE(settings.setLibrary({book(0), book(1), book(2)}));
            settings.setCountryId("fr");
            settings.setIsFirstLaunch(false);
        }
        c.damage(file);
        ASSERT_EQ(firstColumn(file, "PRAGMA quick_check"), "ok");
        ASSERT_NE(firstColumn(file, "PRAGMA integrity_check"), "ok");

        // Book 1 saved again through the index before the check: a second row where the index misleads.
        auto& settings = UserDefaultService::resetSharedForTesting();
        settings.saveBook(std::make_shared<const BookModel>(book(1, "Book 1, read on")));
        settings.flushLibraryWrites();
        ASSERT_EQ(firstColumn(file, "SELECT count(*) FROM books NOT INDEXED"), c.rowsBefore);

        test::ConsoleCapture console;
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
