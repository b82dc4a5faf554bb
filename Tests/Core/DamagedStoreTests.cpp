#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <thread>

#include "Io/KeyValueStore.h"
#include "Models/JsonCoding.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/FileBytes.h"
#include "Support/Core/FileFaults.h"
#include "Support/Core/FullDisk.h"
#include "Support/Core/SmallDisk.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;
namespace fs = std::filesystem;

using test::firstColumn;

namespace {

void writeBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// A store holding some settings and books, closed.
void makeStore(const fs::path& file) {
    KeyValueStore store(file);
    KeyValueStore::RecordChange books;
    for (int i = 0; i < 40; ++i) books.put.emplace_back("b" + std::to_string(i), std::string(3000, 'a' + i % 26));
    books.entries = {{"countryId", "\"fr\""}};
    ASSERT_TRUE(store.changeRecords(books));
}

void exec(sqlite3* db, const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

// What SQLite answers for `sql` on the file: its first column, or the error code of its first step.
std::pair<std::string, int> firstAnswer(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    std::pair<std::string, int> out{"", SQLITE_ERROR};
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        out.second = sqlite3_step(stmt);
        if (out.second == SQLITE_ROW) out.first = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

BookModel storedBook(int i) {
    BookModel book;
    book.id = "b" + std::to_string(i);
    book.title = "Book " + std::to_string(i);
    // Findable in the file: each book fills most of a page of its own.
    for (int n = 0; n < 300; ++n) book.introduction += "book-" + std::to_string(i) + "-";
    return book;
}

std::vector<BookModel> storedBooks(int from, int to) {
    std::vector<BookModel> books;
    for (int i = from; i < to; ++i) books.push_back(storedBook(i));
    return books;
}

}  // namespace

// A kill in the middle of a checkpoint that grows the file leaves page 1 (with the new page count)
// written and the file not yet extended; the log still holds every page. SQLite reads that file whole.
TEST(DamagedStore, AStoreKilledWhileACheckpointGrowsTheFileOpensWithEveryBookAndNoNotice) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    UserDefaultService(env.home).setLibrary(storedBooks(0, 5));  // closed: all in the main file
    const auto small = fs::file_size(file);

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    exec(db, "PRAGMA wal_autocheckpoint=0");
    sqlite3_stmt* put = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO books (id, json) VALUES (?1, ?2)", -1, &put, nullptr);
    for (const auto& book : storedBooks(5, 60)) {  // each its own commit, all in the log
        const auto text = encodeJsonText(book).value();
        sqlite3_bind_text(put, 1, book.id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(put, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(put), SQLITE_DONE);
        sqlite3_reset(put);
    }
    sqlite3_finalize(put);
    // The files as a kill would find them before the checkpoint...
    const std::string before = test::fileBytes(file), log = test::fileBytes(file.string() + "-wal");
    ASSERT_EQ(before.size(), small);
    // ...and the first page the checkpoint writes: the header with the grown page count.
    exec(db, "PRAGMA wal_checkpoint(PASSIVE)");
    const std::string grown = test::fileBytes(file);
    sqlite3_close(db);
    ASSERT_GT(grown.size(), small * 4);
    const std::size_t pageSize = 4096;
    ASSERT_EQ(firstColumn(file, "PRAGMA page_size"), std::to_string(pageSize));
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
    writeBytes(file, grown.substr(0, pageSize) + before.substr(pageSize));
    writeBytes(file.string() + "-wal", log);

    auto& settings = UserDefaultService::resetSharedForTesting();
    EXPECT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::opened);
    EXPECT_EQ(settings.library(), storedBooks(0, 60));
    EXPECT_EQ(settings.openingNotice(0), std::nullopt);
    EXPECT_TRUE(fs::is_empty(env.home) || !fs::exists(env.home / "settings.damaged-1700000000.sqlite"));
    EXPECT_EQ(firstColumn(file, "PRAGMA integrity_check"), "ok");
}

// Damage inside the pages: SQLite opens the file but it fails the check. It is kept whole, what can
// still be read goes into the new store, and the notice says what came across and what did not: a
// book is lost only when no row gives its text, not where an entry of the id index leads to no row.
TEST(DamagedStore, AStoreWithDamagedPagesIsKeptAsideWholeAndWhatCanBeReadIsCarriedOver) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&, std::string& bytes)> damage;  // the file's bytes, to be written
        std::vector<BookModel> carried;
        std::string lost;  // what the notice says of the books lost
    };
    auto withoutBook7 = storedBooks(0, 12);
    withoutBook7.erase(withoutBook7.begin() + 7);
    // A page header that is none.
    auto spoil = [](std::string& bytes, std::size_t page) {
        for (std::size_t i = 0; i < 12; ++i) bytes[page + i] = static_cast<char>(0xEE);
    };
    const std::vector<Case> cases = {
        {"the page holding book 7",
         [&](const fs::path&, std::string& bytes) {
             const auto at = bytes.find("book-7-book-7-");
             ASSERT_NE(at, std::string::npos);
             spoil(bytes, at / 4096 * 4096);
         },
         withoutBook7, " 1 book could not be read."},
        {"a page of a table of no interest, every entry of the books' id index leading to no row",
         [&](const fs::path& file, std::string& bytes) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
             exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('a note')");
             sqlite3_close(db);  // checkpointed: all in the file
             const auto root = std::stoul(firstColumn(file, "SELECT rootpage FROM sqlite_master WHERE name = 'notes'"));
             ASSERT_TRUE(test::damageIndex(file, "sqlite_autoindex_books_1"));
             ASSERT_EQ(firstAnswer(file, "SELECT json FROM books WHERE id = 'b3'").second, SQLITE_CORRUPT);
             bytes = test::fileBytes(file);
             spoil(bytes, (root - 1) * 4096);
         },
         storedBooks(0, 12), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        const fs::path file = env.home / "settings.sqlite";
        {
            UserDefaultService settings(env.home);
            ASSERT_TRUE(settings.setLibrary(storedBooks(0, 12)));
            ASSERT_TRUE(settings.setCountryId("fr"));
        }
        std::string bytes = test::fileBytes(file);
        c.damage(file, bytes);
        if (::testing::Test::HasFatalFailure()) return;
        writeBytes(file, bytes);

        test::ConsoleCapture console;
        auto& settings = UserDefaultService::resetSharedForTesting();
        ASSERT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::setAside) << console.text();
        const fs::path kept = env.home / "settings.damaged-1700000000.sqlite";
        EXPECT_TRUE(test::fileBytes(kept) == bytes) << "the damaged file was not kept byte for byte";
        EXPECT_EQ(settings.library(), c.carried);
        EXPECT_EQ(settings.countryId(), "fr");
        EXPECT_EQ(firstColumn(file, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(settings.openingNotice(0),
                  (StoreNoticeText{"Your library was damaged.",
                                   "The app started with a new one. Carried into it: " + std::to_string(c.carried.size()) +
                                       " books and 1 setting." + c.lost + " The damaged file was kept as " + kept.string() + ".",
                                   kept.string()}))
            << settings.openingNotice(0).value_or(StoreNoticeText{}).text();
        // The new store takes writes.
        EXPECT_TRUE(settings.setCountryId("de"));
    }
}

// A disk that is full before the start: the store cannot be opened for writing, but it can be read.
TEST(DamagedStore, OnADiskFullBeforeTheStartTheLibraryOpensReadOnlyAndSaysTheDiskIsFull) {
    test::TestEnvironment env;
    UserDefaultService(env.home).setLibrary(storedBooks(0, 3));
    std::optional<UserDefaultService> settings;
    {
        test::FileSizeLimit full(16 * 1024);  // smaller than SQLite's shared index
        settings.emplace(env.home);
    }
    ASSERT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::readOnly);
    EXPECT_EQ(settings->library(), storedBooks(0, 3));
    const auto failed = test::failedWrites(*settings, [&] { EXPECT_TRUE(settings->setCountryId("fr")); });
    ASSERT_EQ(failed.size(), 1u);
    const StoreResult write = failed.front();
    EXPECT_EQ(write.error()->kind, StoreError::Kind::diskFull);
    const auto notice = settings->openingNotice(0);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->lead, "The disk is full.");
    EXPECT_NE(notice->detail.find("Free some space"), std::string::npos) << notice->detail;
    EXPECT_NE(write.error()->description().find("The disk is full. Free some space"), std::string::npos);
}

TEST(DamagedStore, AFileThatIsNotAReadableDatabaseIsKeptAsideWholeAndANewStoreIsMade) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const std::vector<Case> cases = {
        {"cut short", [](const fs::path& f) { writeBytes(f, test::fileBytes(f).substr(0, 20000)); }},
        {"foreign header", [](const fs::path& f) { writeBytes(f, "This is not a database at all. " + std::string(5000, 'x')); }},
        {"shorter than a header", [](const fs::path& f) { writeBytes(f, "SQLite"); }},
    };
    for (const auto& c : cases) {
        test::TestEnvironment env;
        const fs::path file = env.home / "data" / "settings.sqlite";
        makeStore(file);
        c.damage(file);
        writeBytes(file.string() + "-wal", "a journal that goes with it");
        const std::string damaged = test::fileBytes(file);

        KeyValueStore store(file);
        ASSERT_EQ(store.opening(), KeyValueStore::Opening::setAside) << c.name;
        const fs::path kept = env.home / "data" / "settings.damaged-1700000000.sqlite";
        EXPECT_EQ(store.setAsideFile(), kept) << c.name;
        EXPECT_EQ(test::fileBytes(kept), damaged) << c.name;
        EXPECT_EQ(test::fileBytes(kept.string() + "-wal"), "a journal that goes with it") << c.name;
        // The new store is empty and works.
        EXPECT_TRUE(store.records().empty()) << c.name;
        EXPECT_TRUE(store.setText("countryId", "\"en\"")) << c.name;
        EXPECT_EQ(store.text("countryId"), "\"en\"") << c.name;
    }
}

TEST(DamagedStore, ASecondDamagedFileInTheSameSecondIsKeptBesideTheFirst) {
    test::TestEnvironment env;
    const fs::path file = env.home / "data" / "settings.sqlite";
    fs::create_directories(file.parent_path());
    for (int round = 0; round < 2; ++round) {
        writeBytes(file, "garbage " + std::to_string(round) + std::string(200, 'x'));
        EXPECT_EQ(KeyValueStore(file).opening(), KeyValueStore::Opening::setAside);
    }
    EXPECT_EQ(test::fileBytes(env.home / "data" / "settings.damaged-1700000000.sqlite").substr(0, 9), "garbage 0");
    EXPECT_EQ(test::fileBytes(env.home / "data" / "settings.damaged-1700000000-2.sqlite").substr(0, 9), "garbage 1");
}

TEST(DamagedStore, AnIntactStoreOpensAsUsualAndTheAppStartsFreshOverADamagedOne) {
    test::TestEnvironment env;
    const fs::path intact = env.home / "intact" / "settings.sqlite";
    makeStore(intact);
    KeyValueStore reopened(intact);
    EXPECT_EQ(reopened.opening(), KeyValueStore::Opening::opened);
    EXPECT_EQ(reopened.records().size(), 40u);

    const fs::path file = env.home / "settings.sqlite";
    fs::remove(file);
    writeBytes(file, "not a database" + std::string(5000, 'x'));
    auto& settings = UserDefaultService::resetSharedForTesting();
    EXPECT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::setAside);
    EXPECT_TRUE(settings.library().empty());
    EXPECT_TRUE(settings.isFirstLaunch());
    EXPECT_EQ(test::fileBytes(env.home / "settings.damaged-1700000000.sqlite").substr(0, 14), "not a database");
}

// A store opened read-only because the disk was full opens for writing again once there is room, at
// most every few seconds, and then writes what was held meanwhile with the change asked for.
TEST(DamagedStore, AStoreReadOnlyOnAFullDiskSavesAgainOnceThereIsRoom) {
    test::TestEnvironment env;
    UserDefaultService(env.home).setLibrary(storedBooks(0, 3));
    std::optional<UserDefaultService> settings;
    std::optional<test::FileSizeLimit> full(std::in_place, 16 * 1024);  // smaller than SQLite's shared index
    settings.emplace(env.home);
    ASSERT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::readOnly);

    // Still full a few seconds on: the change holds for the session only, and the store stays read-only.
    env.advance(3);
    const auto failed = test::failedWrites(*settings, [&] { settings->setCountryId("fr"); });
    ASSERT_EQ(failed.size(), 1u);
    const StoreResult held = failed.front();
    EXPECT_TRUE(held.error()->held);
    EXPECT_EQ(held.error()->kind, StoreError::Kind::diskFull);
    EXPECT_EQ(settings->countryId(), "fr");
    EXPECT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::readOnly);
    std::optional<StoreResult> book;
    settings->saveBook(std::make_shared<const BookModel>(storedBook(3)), [&](const StoreResult& r) { book = r; });
    settings->flushLibraryWrites();
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->holds() && !book->ok());

    // Room again: a write within a few seconds of the last try is held too...
    full.reset();
    env.advance(1);
    EXPECT_EQ(test::failedWrites(*settings, [&] { settings->setIsShowGuide(false); }).size(), 1u);
    EXPECT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::readOnly);
    // ...and the next one opens the store for writing and saves everything held with it.
    env.advance(2);
    EXPECT_TRUE(test::failedWrites(*settings, [&] { settings->setIsFirstOpen(false); }).empty());
    EXPECT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::opened);
    EXPECT_TRUE(settings->setCountryId("de"));
    settings.reset();

    UserDefaultService reopened(env.home);
    EXPECT_EQ(reopened.keyValueStore().opening(), KeyValueStore::Opening::opened);
    EXPECT_EQ(reopened.countryId(), "de");
    EXPECT_FALSE(reopened.isShowGuide());
    EXPECT_FALSE(reopened.isFirstOpen());
    EXPECT_EQ(reopened.library(), storedBooks(0, 4));
    EXPECT_EQ(firstColumn(env.home / "settings.sqlite", "PRAGMA integrity_check"), "ok");
}

// Damage that passes the open check: the settings index points nowhere. A read on the main thread
// answers from what the store holds and never meets it; the first write meets it on the writer, which
// salvages and replaces the store there, and a returning user's settings never read as "not set".
TEST(DamagedStore, DamageFoundAfterTheOpenIsHandledOffTheMainThreadAsAtOpen) {
    struct Case {
        const char* name;
        std::function<void(UserDefaultService&)> meet;  // the first use of the store, on the main thread
    };
    const std::vector<Case> cases = {
        {"read, then a write", [](UserDefaultService& s) {
             EXPECT_FALSE(s.isFirstLaunch());
             EXPECT_EQ(s.logoApp(), "AppIcon_2");
             EXPECT_EQ(s.keyValueStore().opening(), KeyValueStore::Opening::opened) << "a read met the damage";
             EXPECT_TRUE(s.setLogoApp("AppIcon_2"));
         }},
        {"write", [](UserDefaultService& s) { EXPECT_TRUE(s.setIsFirstLaunch(false)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        const fs::path file = env.home / "settings.sqlite";
        {
            UserDefaultService settings(env.home);
            ASSERT_TRUE(settings.setLibrary(storedBooks(0, 3)));
            ASSERT_TRUE(settings.setIsFirstLaunch(false));
            ASSERT_TRUE(settings.setLogoApp("AppIcon_2"));
        }
        ASSERT_TRUE(test::damageSettingsIndex(file));
        // The reproducer: the cheap check passes, the full one does not, a look-up by key fails with
        // SQLITE_CORRUPT and a scan still reads every row.
        ASSERT_EQ(firstColumn(file, "PRAGMA quick_check"), "ok");
        ASSERT_NE(firstColumn(file, "PRAGMA integrity_check"), "ok");
        ASSERT_EQ(firstAnswer(file, "SELECT value FROM settings_values WHERE key = 'isFirstLaunch'").second, SQLITE_CORRUPT);
        ASSERT_EQ(firstColumn(file, "SELECT count(*) FROM settings_values NOT INDEXED"), "2");
        const std::string damaged = test::fileBytes(file);

        auto& settings = UserDefaultService::resetSharedForTesting();
        ASSERT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::opened);
        std::vector<StoreNoticeText> told;
        std::vector<std::thread::id> toldOn;  // where the salvage and replacement ran, just before
        DisposeBag bag;
        settings.damageFoundPublisher
            .subscribe([&](const StoreNoticeText& notice) {
                told.push_back(notice);
                toldOn.push_back(std::this_thread::get_id());
            })
            .disposed(bag);
        c.meet(settings);
        settings.flushLibraryWrites();

        ASSERT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::setAside);
        ASSERT_EQ(toldOn.size(), 1u);
        EXPECT_NE(toldOn.front(), std::this_thread::get_id()) << "the damage was handled on the main thread";
        const fs::path kept = env.home / "settings.damaged-1700000000.sqlite";
        EXPECT_TRUE(test::fileBytes(kept) == damaged) << "the damaged file was not kept byte for byte";
        EXPECT_EQ(firstColumn(file, "PRAGMA integrity_check"), "ok");
        EXPECT_FALSE(settings.isFirstLaunch());
        EXPECT_EQ(settings.logoApp(), "AppIcon_2");
        EXPECT_EQ(settings.library(), storedBooks(0, 3));
        EXPECT_EQ(told.size(), 1u);
        EXPECT_EQ(settings.openingNotice(0), told.front());
        EXPECT_NE(told.front().detail.find("Carried into it: 3 books and"), std::string::npos) << told.front().detail;
        EXPECT_TRUE(settings.setLogoApp("AppIcon_3"));
        settings.flushLibraryWrites();
        EXPECT_EQ(UserDefaultService::resetSharedForTesting().logoApp(), "AppIcon_3");
    }
}

// The library's load meets damage on a full disk: no new store can be made, and what could be read holds
// for the session. The load goes on through it and hands on every book the session holds, as the notice
// counts them, not only those read before the damage.
TEST(DamagedStore, ALoadThatMeetsDamageOnAFullDiskHandsOnEveryBookTheSessionHolds) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    // Larger than SQLite's page cache, so that the load reads the damaged page from the file.
    constexpr int count = 2500;
    {
        KeyValueStore store(file);
        KeyValueStore::RecordChange books;
        for (int i = 0; i < count; ++i) books.put.emplace_back("b" + std::to_string(i), "book-" + std::to_string(i) + "-" + std::string(1500, 'x'));
        ASSERT_TRUE(store.changeRecords(books));
    }
    KeyValueStore store(file);
    ASSERT_EQ(store.opening(), KeyValueStore::Opening::opened);
    // A page of the first batch the load reads goes bad under the open store.
    ASSERT_TRUE(test::zeroPageHolding(file, "book-7-"));
    std::vector<std::string> handedOn;
    {
        test::FileSizeLimit full(16 * 1024);
        store.forEachRecord([&](std::string_view id, std::string_view) { handedOn.emplace_back(id); });
    }
    const auto report = store.openingReport();
    ASSERT_EQ(report.opening, KeyValueStore::Opening::readOnly);
    ASSERT_TRUE(report.damagedKept);
    EXPECT_GT(report.carried.records, count - 10u);
    EXPECT_EQ(handedOn.size(), report.carried.records);
    EXPECT_EQ(std::set<std::string>(handedOn.begin(), handedOn.end()).size(), handedOn.size()) << "a book was handed on twice";
    EXPECT_EQ(store.records().size(), report.carried.records);
}

// A store replaced at the start whose first write meets a full disk: while it holds, the notice says the
// disk is full; once there is room and the held changes are in, the store says it was set aside again and
// tells the replacement at once, rather than reading as opened until the next start.
TEST(DamagedStore, AStoreSetAsideThatThenMeetsAFullDiskTellsTheReplacementOnceThereIsRoom) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    {
        UserDefaultService settings(env.home);
        ASSERT_TRUE(settings.setLibrary(storedBooks(0, 12)));
    }
    std::string bytes = test::fileBytes(file);
    const auto at = bytes.find("book-7-book-7-");
    ASSERT_NE(at, std::string::npos);
    for (std::size_t i = 0; i < 12; ++i) bytes[at / 4096 * 4096 + i] = static_cast<char>(0xEE);
    writeBytes(file, bytes);

    test::FullDisk::install();
    std::optional<UserDefaultService> settings(std::in_place, env.home);
    ASSERT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::setAside);
    std::vector<StoreNoticeText> told;
    DisposeBag bag;
    settings->damageFoundPublisher.subscribe([&](const StoreNoticeText& notice) { told.push_back(notice); }).disposed(bag);
    {
        test::FullDisk full;
        EXPECT_EQ(test::failedWrites(*settings, [&] { settings->setCountryId(std::string(40000, 'x')); }).size(), 1u);
    }
    EXPECT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::readOnly);
    EXPECT_TRUE(told.empty());

    env.advance(3);
    EXPECT_TRUE(test::failedWrites(*settings, [&] { settings->setCountryId("fr"); }).empty());
    EXPECT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::setAside);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.front().lead, "Your library was damaged.");
    EXPECT_NE(told.front().detail.find("Carried into it: 11 books"), std::string::npos) << told.front().detail;
    settings.reset();
    // Told once: the next start has nothing to tell.
    UserDefaultService reopened(env.home);
    EXPECT_EQ(reopened.keyValueStore().opening(), KeyValueStore::Opening::opened);
    EXPECT_EQ(reopened.countryId(), "fr");
}

namespace {

// Room again under `settings`, which held changes on a full disk: its next write goes through with what
// it held, and the next start over `home` reads them all (`country` as the last held, and `books`).
void expectSavedOnceThereIsRoom(test::TestEnvironment& env, std::optional<UserDefaultService>& settings, const fs::path& home,
                                const std::string& country, const std::vector<BookModel>& books) {
    env.advance(3);
    env.drainQueues();
    EXPECT_TRUE(test::failedWrites(*settings, [&] { settings->setIsShowGuide(false); }).empty());
    EXPECT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::opened);
    settings.reset();
    UserDefaultService reopened(home);
    EXPECT_EQ(reopened.countryId(), country);
    EXPECT_FALSE(reopened.isShowGuide());
    EXPECT_EQ(reopened.library(), books);
}

}  // namespace

// A store read-only because its disk is full, holding changes: while the disk stays full, its tries at
// writing again ask the file system and read nothing of the file (they used to open it again and check it
// whole every few seconds, under the store's lock); once there is room, the next one writes what it holds.
TEST(DamagedStore, AStoreWaitingForRoomReadsNothingOfTheFileWhileTheDiskStaysFull) {
    test::TestEnvironment env;
    const test::SmallDisk small(env.home / "disk", "size=4m");
    if (!small.mounted) GTEST_SKIP() << "no small disk can be mounted here (needs root)";
    const fs::path& disk = small.at;
    const fs::path home = disk / "home";
    UserDefaultService(home).setLibrary(storedBooks(0, 200));
    {
        // The disk filled to its last block.
        std::ofstream filler(disk / "filler", std::ios::binary);
        const std::string block(512, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    test::FullDisk::install();
    std::atomic<long long> reads = 0;
    test::FileReads counted([&](long long count) { reads = count; });
    std::optional<UserDefaultService> settings(std::in_place, home);
    ASSERT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::readOnly);
    ASSERT_EQ(settings->keyValueStore().readOnlyCause(), StoreError::Kind::diskFull);
    const long long openingReads = reads;
    ASSERT_GT(openingReads, 100) << "the opening's check reads the whole file";

    for (int round = 0; round < 5; ++round) {
        env.advance(3);
        EXPECT_EQ(test::failedWrites(*settings, [&] { settings->setCountryId("c" + std::to_string(round)); }).size(), 1u);
    }
    EXPECT_LT(reads - openingReads, openingReads / 10) << "the tries at writing read the file";

    fs::remove(disk / "filler");
    expectSavedOnceThereIsRoom(env, settings, home, "c4", storedBooks(0, 200));
}

// A disk with no free inode left (its blocks free) takes no new file: the store's log cannot be made.
// It is told as a full disk, not as a folder the person may not write, and the store tries again once
// inodes are freed, as it does once blocks are.
TEST(DamagedStore, ADiskOutOfInodesIsToldAsFullAndWrittenOnceInodesAreFreed) {
    test::TestEnvironment env;
    const test::SmallDisk small(env.home / "disk", "size=8m,nr_inodes=64");
    if (!small.mounted) GTEST_SKIP() << "no small disk can be mounted here (needs root)";
    const fs::path& disk = small.at;
    const fs::path home = disk / "home";
    UserDefaultService(home).setLibrary(storedBooks(0, 3));
    ASSERT_FALSE(fs::exists(home / "settings.sqlite-wal"));
    const auto fillers = small.takeEveryInode();
    ASSERT_FALSE(fillers.empty());

    std::optional<UserDefaultService> settings(std::in_place, home);
    ASSERT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::readOnly);
    EXPECT_EQ(settings->keyValueStore().readOnlyCause(), StoreError::Kind::diskFull);
    EXPECT_EQ(settings->openingNotice(0).value_or(StoreNoticeText{}).lead, "The disk is full.");
    EXPECT_EQ(settings->library(), storedBooks(0, 3));
    const auto held = test::failedWrites(*settings, [&] { settings->setCountryId("fr"); });
    ASSERT_EQ(held.size(), 1u);
    EXPECT_TRUE(held.front().held && held.front().kind == StoreError::Kind::diskFull);

    for (const auto& filler : fillers) fs::remove(filler);
    expectSavedOnceThereIsRoom(env, settings, home, "fr", storedBooks(0, 3));
}
