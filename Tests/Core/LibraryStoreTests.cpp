#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "Models/JsonCoding.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Rx/Clock.h"
#include "Rx/SharedSchedulers.h"
#include "Rx/VirtualTimeScheduler.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/SqliteCallWatch.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Core/WriterProcess.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

const fs::path earlierBuildStore = VIRELOOM_SOURCE_DIR "/Tests/Fixtures/settings-library-in-one-key.sqlite";

// Runs `sql` on the file and returns the first column of each row.
std::vector<std::string> query(const fs::path& file, const std::string& sql, const std::string& parameter = {}) {
    sqlite3* db = nullptr;
    std::vector<std::string> out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            if (!parameter.empty()) sqlite3_bind_text(stmt, 1, parameter.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                out.emplace_back(text ? text : "");
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

bool hasTable(const fs::path& file, const std::string& name) {
    return !query(file, "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1", name).empty();
}

// A store as the build before book rows wrote it: every setting, the library included, in one table.
void writeEarlierStore(const fs::path& file, const KeyValueStore::Entries& entries) {
    fs::create_directories(file.parent_path());
    query(file, "PRAGMA journal_mode=WAL");
    query(file, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID");
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (const auto& [key, value] : entries) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO settings (key, value) VALUES (?1, ?2)", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
}

BookModel makeBook(const std::string& id, std::int64_t counter, std::size_t chapterBytes = 1000) {
    return test::BookBuilder(id)
        .title("Book " + id)
        .openedAt(1700000000 + counter)
        .lastRead(counter)
        .chapters(12, [&](int c) {
            return test::ChapterBuilder("c" + std::to_string(c))
                .title("Chapter")
                .content(std::string(chapterBytes, static_cast<char>('a' + c % 26)))
                .ideas({"idea"});
        });
}

std::string libraryText(int books, std::size_t chapterBytes) {
    std::vector<BookModel> library;
    for (int b = 0; b < books; ++b) library.push_back(makeBook("b" + std::to_string(b), b, chapterBytes));
    return encodeJsonText(library).value();
}

// What a child process uses in place of the test fixtures: its own schedulers and remote configuration.
struct ChildWorld {
    fs::path folder = std::getenv("VIRELOOM_CHILD_FOLDER");
    FILE* out = ::fdopen(std::atoi(std::getenv("VIRELOOM_CHILD_FD")), "w");
    std::shared_ptr<VirtualTimeScheduler> clock = std::make_shared<VirtualTimeScheduler>(1'700'000'000.0);
    ChildWorld() {
        setAppClock(clock);
        setSharedSchedulers(makeSharedSchedulers(clock));
    }
    void report(const std::string& line) {
        std::fputs((line + "\n").c_str(), out);
        std::fflush(out);
    }
};

// A writing child's stores over its folder, with an empty remote configuration.
struct ChildStores : ChildWorld {
    bool configWritten = static_cast<bool>(std::ofstream(folder / "remote.json") << "{}");
    UserDefaultService settings{folder};
    RemoteConfigService config{std::make_shared<RemoteConfigFileSource>(folder / "remote.json")};
    RemoteConfigManagerImpl remote{settings, config};
    ModelManagerImpl store{settings, remote};
};

}  // namespace

TEST(LibraryStore, AStoreWrittenByTheEarlierBuildOpensWithEveryBookChoiceAndCounter) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
    fs::copy_file(earlierBuildStore, file);
    const auto earlierLibrary = decodeJsonText<std::vector<BookModel>>(
        query(file, "SELECT value FROM settings WHERE key = 'library'").at(0));
    ASSERT_TRUE(earlierLibrary);
    ASSERT_EQ(earlierLibrary->size(), 3u);

    auto& settings = UserDefaultService::resetSharedForTesting();
    ASSERT_TRUE(test::startStoresWithRemoteConfig(env));
    EXPECT_EQ(settings.library(), *earlierLibrary);
    // Each row holds its book as the records code it.
    const auto rows = settings.keyValueStore().records();
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].first, (*earlierLibrary)[i].id);
        EXPECT_EQ(rows[i].second, encodeJsonText((*earlierLibrary)[i]));
    }
    EXPECT_FALSE(hasTable(file, "settings"));
    EXPECT_FALSE(settings.keyValueStore().text("library"));

    EXPECT_FALSE(settings.isFirstLaunch());
    EXPECT_FALSE(settings.isFirstOpen());
    EXPECT_FALSE(settings.isShowGuide());
    EXPECT_FALSE(settings.isSetExampleBook());
    EXPECT_TRUE(settings.isEnterBackground());
    EXPECT_EQ(settings.readOption(), (ReadOptionModel{20, 2, 0.6f, "sepia"}));
    EXPECT_EQ(settings.optionsSum(), (OptionsSumModel{"key_idea", "short", "casual", "fr"}));
    EXPECT_EQ(settings.ratingConfig(), (RatingPopConfigModel{false, 3, true, false}));
    EXPECT_EQ(settings.adsConfig().interstitialLastTime, 1714000500);
    EXPECT_EQ(settings.logoApp(), "AppIcon_2");
    EXPECT_EQ(settings.countryId(), "fr");
    EXPECT_EQ(settings.versionFetchData(), "1.2.0");
    EXPECT_EQ(settings.authenConfig(), (AuthenConfigModel{"client-1", "token-1", 1714000400}));
    EXPECT_EQ(settings.updateSuggestionRequestCount(), 2);
    EXPECT_EQ(settings.whiteNoiseList().size(), 2u);
    EXPECT_EQ(settings.suggestionBook().size(), 1u);

    // The state store publishes them, newest opened first, and a change reaches the book's row.
    auto& store = ModelManagerImpl::shared();
    store.reloadLibrary();
    const auto published = store.libraryPublisher.value();
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0].id, "1714000000");
    EXPECT_EQ(published[0].lastReadPercent, 37.5f);
    EXPECT_EQ(published[0].chapters[1].chapterAudio, "1714000000_ch1");
    store.setLibraryBookProgress("1714000002", 50);
    settings.flushLibraryWrites();
    EXPECT_EQ(UserDefaultService::resetSharedForTesting().library()[2].lastReadPercent, 50);
}

TEST(LibraryStore, AnEarlierLibraryThatPartlyDecodesMovesWhatItCanAndKeepsTheRestAside) {
    const std::string good = encodeJsonText(makeBook("g", 1)).value();
    const std::string broken = R"({"id":"x","title":"no other keys"})";
    struct Case {
        std::string text;
        std::vector<std::string> ids;
        KeyValueStore::Entries backups;
    };
    for (const auto& c : std::vector<Case>{
             {"[" + good + "," + broken + "]", {"g"}, {{"library_backup_1700000000_1", broken}}},
             {"[" + good + "," + good + "]", {"g"}, {{"library_backup_1700000000_1", good}}},  // an id once
             {"{\"not\":\"a list\"}", {}, {{"library_backup_1700000000", "{\"not\":\"a list\"}"}}},
             {"[]", {}, {}},
         }) {
        test::TestEnvironment env;
        writeEarlierStore(env.home / "settings.sqlite", {{"library", c.text}, {"countryId", "\"fr\""}});
        auto& settings = UserDefaultService::resetSharedForTesting();
        std::vector<std::string> ids;
        for (const auto& book : settings.library()) ids.push_back(book.id);
        EXPECT_EQ(ids, c.ids) << c.text;
        KeyValueStore::Entries backups;
        for (const auto& key : settings.keyValueStore().keys())
            if (key.starts_with("library_backup_")) backups.emplace_back(key, *settings.keyValueStore().text(key));
        EXPECT_EQ(backups, c.backups) << c.text;
        EXPECT_EQ(settings.countryId(), "fr");
    }
}

TEST(LibraryStore, ABookStoredWithEveryChapterSummarisedLoadsAsDone) {
    test::TestEnvironment env;
    auto book = makeBook("all", 1);
    for (auto& chapter : book.chapters) chapter.isDoneSummarise = true;
    auto partly = makeBook("partly", 2);
    partly.chapters[3].isDoneSummarise = true;
    UserDefaultService::resetSharedForTesting().setLibrary({book, partly});
    ASSERT_TRUE(test::startStoresWithRemoteConfig(env));
    auto& store = ModelManagerImpl::shared();
    store.reloadLibrary();
    EXPECT_TRUE(store.libraryPublisher.value().find("all")->isDoneSummarise);
    EXPECT_FALSE(store.libraryPublisher.value().find("partly")->isDoneSummarise);
}

// Run by the kill test below in a child process: writes books through the state store until killed,
// reporting "counter id field" after each change is committed.
TEST(LibraryStoreChild, DISABLED_WritesBooksUntilKilled) {
    ChildStores child;
    auto& settings = child.settings;
    auto& store = child.store;
    store.reloadLibrary();
    std::vector<std::string> ids;
    std::int64_t counter = 0;
    for (const auto& book : store.libraryPublisher.value()) {
        ids.push_back(book.id);
        counter = std::max(counter, book.lastReadChapter);
        for (const auto& chapter : book.chapters)
            if (chapter.isDoneSummarise) counter = std::max<std::int64_t>(counter, std::stoll(chapter.content));
    }
    for (++counter;; ++counter) {
        std::string line = std::to_string(counter) + " ";
        if (ids.empty() || counter % 5 == 0) {
            ids.push_back("k" + std::to_string(counter));
            store.addBookToLibrary(makeBook(ids.back(), counter));
            line += ids.back() + " chapter";
        } else if (counter % 5 == 1) {
            const auto& id = ids[static_cast<std::size_t>(counter) % ids.size()];
            const auto chapter = static_cast<std::size_t>(counter) % 12;
            store.saveChapterSummary(id, "c" + std::to_string(chapter), std::to_string(counter), {"idea"});
            line += id + " c" + std::to_string(chapter);
        } else {
            const auto& id = ids[static_cast<std::size_t>(counter) % ids.size()];
            store.setLibraryBookLastChapter(counter, id);
            line += id + " chapter";
        }
        settings.flushLibraryWrites();
        child.report(line);
    }
}

// Run by the kill test below in a child process: only adds books of about 20 KB, never removes one, so
// that every checkpoint grows the file; reports "counter id chapter" after each book is committed.
TEST(LibraryStoreChild, DISABLED_AddsLargeBooksUntilKilled) {
    ChildStores child;
    auto& settings = child.settings;
    auto& store = child.store;
    store.reloadLibrary();
    std::int64_t counter = 0;
    for (const auto& book : store.libraryPublisher.value()) counter = std::max(counter, book.lastReadChapter);
    for (++counter;; ++counter) {
        const std::string id = "g" + std::to_string(counter);
        store.addBookToLibrary(makeBook(id, counter, 1700));
        settings.flushLibraryWrites();
        child.report(std::to_string(counter) + " " + id + " chapter");
    }
}

namespace {

// The seed of a kill test: VIRELOOM_KILL_SEED replays a printed one.
unsigned killSeed() {
    const char* given = std::getenv("VIRELOOM_KILL_SEED");
    const unsigned seed = given ? static_cast<unsigned>(std::stoul(given)) : std::random_device{}();
    std::printf("kill test seed: %u (replay with VIRELOOM_KILL_SEED=%u)\n", seed, seed);
    std::fflush(stdout);
    return seed;
}

// The writer is killed for real at every so many kill points; at the others it is stopped, its files
// copied as a kill would leave them, and let go on. Every kill point is checked.
constexpr int kStopsPerKill = 4;

struct KillRounds {
    const char* child;     // the writing child's test
    int points;            // kill points checked: stops with a copy, and kills
    int maxReports;        // reports waited for before each, at most
    int freshEvery = 0;    // the folder starts empty again every so many points (0: never)
};

// What the child has reported: id -> field ("chapter" for the last chapter read, or a chapter id)
// -> the last reported counter.
struct Reports {
    std::map<std::string, std::map<std::string, long>> fields;
    long last = 0, total = 0;

    void take(const std::string& line) {
        std::istringstream in(line);
        long counter = 0;
        std::string id, field;
        if (in >> counter >> id >> field) {
            fields[id][field] = counter;
            last = counter;
            ++total;
        }
    }
};

// The store in `folder` as a kill left it opens as it is (never set aside), passes SQLite's integrity
// check and holds every change reported before the kill, and at most one more.
bool holdsEveryReport(const fs::path& folder, const Reports& reports) {
    if (!fs::exists(folder / "settings.sqlite")) {
        EXPECT_TRUE(reports.fields.empty()) << "killed before the store was made, yet a change was reported";
        return reports.fields.empty();
    }
    bool ok = true;
    auto check = [&](bool holds) { ok = ok && holds; return holds; };
    EXPECT_TRUE(check(query(folder / "settings.sqlite", "PRAGMA integrity_check") == std::vector<std::string>{"ok"}));
    UserDefaultService settings(folder);
    EXPECT_TRUE(check(settings.keyValueStore().opening() == KeyValueStore::Opening::opened)) << "the store was set aside";
    const auto books = settings.library();
    EXPECT_TRUE(check(books.size() == settings.keyValueStore().records().size())) << "a stored book does not decode";
    std::map<std::string, const BookModel*> byId;
    for (const auto& book : books) byId[book.id] = &book;
    for (const auto& [id, fields] : reports.fields) {
        EXPECT_TRUE(check(byId.count(id) == 1)) << id << " lost";
        if (!byId.count(id)) continue;
        const BookModel& book = *byId[id];
        for (const auto& [field, counter] : fields) {
            long stored = book.lastReadChapter;
            if (field != "chapter") {
                const auto& chapter = book.chapters.at(std::stoul(field.substr(1)));
                stored = chapter.isDoneSummarise ? std::stol(chapter.content) : 0;
            }
            // At most one change past the last report can have landed before the kill.
            EXPECT_TRUE(check(stored >= counter)) << id << " " << field;
            EXPECT_TRUE(check(stored <= reports.last + 1)) << id << " " << field;
        }
    }
    return ok;
}

// Where the writer goes on to before a kill point, what it reports and what a kill point must leave.
struct KillPlan {
    std::string child;                                     // the writing child's test
    int points;                                            // kill points checked
    std::function<fs::path(int point)> folder;             // the folder a start of the writer works in
    std::function<bool(test::WriterProcess&)> runOn;       // on to a random moment; false: the writer ended
    std::function<void(const std::string&)> take;          // a report left when it is stopped or killed
    std::function<bool(const fs::path& files)> check;      // what a kill point left holds
};

// Runs the writer through the plan's kill points. At every kStopsPerKill + 1-th, and the last, it is
// killed, its folder checked, and it starts again over what the kill left. At the others it is stopped,
// its files are copied as a kill would leave them and the copy checked, and it goes on (it waits for the
// check, so that the library grows no faster than a kill point's check reads it). False when a check
// fails or the writer ended by itself.
bool throughKillPoints(const KillPlan& plan, const fs::path& copy) {
    for (int point = 0; point < plan.points;) {
        const fs::path folder = plan.folder(point);
        test::WriterProcess child(plan.child, folder);
        EXPECT_TRUE(child.started());
        if (!child.started()) return false;
        for (int stop = 0;; ++stop) {
            const bool kill = stop == kStopsPerKill || point + 1 == plan.points;
            SCOPED_TRACE("kill point " + std::to_string(point) + (kill ? " (a kill)" : " (a stop)"));
            if (!plan.runOn(child)) {
                ADD_FAILURE() << "the writer ended";
                return false;
            }
            if (kill) {
                child.kill();
            } else if (!child.stop()) {
                ADD_FAILURE() << "the writer ended";
                return false;
            }
            for (const auto& line : child.written()) plan.take(line);
            if (!kill) test::copyAsKilled(folder, copy);
            if (!plan.check(kill ? folder : copy)) return false;
            child.resume();
            ++point;
            if (kill) break;
        }
    }
    return true;
}

// Takes up to `maxReports` reports (a random number of them), then lets the writer run on a random
// moment more: a stop or kill must land anywhere in a write.
bool runOnToARandomMoment(test::WriterProcess& child, std::mt19937& random, int maxReports, int maxMicroseconds,
                          const std::function<void(const std::string&)>& take) {
    for (int i = std::uniform_int_distribution<int>(0, maxReports)(random); i > 0; --i) {
        const auto line = child.next();
        if (line.empty()) return false;
        take(line);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, maxMicroseconds)(random)));
    return true;
}

// The writing child through its kill points, each checked for every change reported before it.
// Returns the number of changes reported.
long killLane(const fs::path& base, const KillRounds& k, unsigned seed) {
    SCOPED_TRACE("lane seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Reports reports;
    fs::path folder;
    int freshAt = 0;
    auto take = [&](const std::string& line) { reports.take(line); };
    throughKillPoints({k.child, k.points,
                       [&](int point) {
                           if (folder.empty() || (k.freshEvery > 0 && point >= freshAt)) {
                               folder = base / std::to_string(point);
                               reports.fields.clear();
                               reports.last = 0;
                               freshAt = point + k.freshEvery;
                           }
                           return folder;
                       },
                       [&](test::WriterProcess& child) { return runOnToARandomMoment(child, random, k.maxReports, 3000, take); },
                       take, [&](const fs::path& files) { return holdsEveryReport(files, reports); }},
                      base / "copy");
    return reports.total;
}

// The points in four lanes at once (VIRELOOM_KILL_LANES to compare), each with its own folder and seed:
// a child waiting on the disk leaves the processor to the others.
long killAndCheck(const fs::path& base, KillRounds k) {
    const char* given = std::getenv("VIRELOOM_KILL_LANES");
    const int lanes = given ? std::max(1, std::atoi(given)) : 4;
    const unsigned seed = killSeed();
    k.points = (k.points + lanes - 1) / lanes;
    std::vector<long> totals(lanes);
    std::vector<std::thread> threads;
    for (int lane = 0; lane < lanes; ++lane)
        threads.emplace_back([&, lane] {
            totals[lane] = killLane(base / ("lane" + std::to_string(lane)), k, seed + static_cast<unsigned>(lane));
        });
    for (auto& thread : threads) thread.join();
    return std::accumulate(totals.begin(), totals.end(), 0L);
}

}  // namespace

TEST(LibraryStore, EveryReportedChangeSurvivesAKillAtARandomMoment) {
    test::TestEnvironment env;
    EXPECT_GT(killAndCheck(env.home / "killed", {"LibraryStoreChild.DISABLED_WritesBooksUntilKilled", 100, 6}), 100);
}

// A library that only grows: checkpoints extend the file, and a kill in one must not cost the library.
TEST(LibraryStore, AGrowingLibrarySurvivesAKillAtARandomMoment) {
    test::TestEnvironment env;
    EXPECT_GT(killAndCheck(env.home / "growing", {"LibraryStoreChild.DISABLED_AddsLargeBooksUntilKilled", 20, 40}), 20);
}

// The long run of the growing library (VIRELOOM_KILL_ROUNDS kill points, 500 by default), run by hand:
//   build/vireloom_core_tests --gtest_also_run_disabled_tests --gtest_filter='*ManyKills*'
TEST(LibraryStore, DISABLED_AGrowingLibrarySurvivesManyKills) {
    test::TestEnvironment env;
    const char* rounds = std::getenv("VIRELOOM_KILL_ROUNDS");
    const int count = rounds ? std::stoi(rounds) : 500;
    const auto reported = killAndCheck(env.home / "growing",
                                       {"LibraryStoreChild.DISABLED_AddsLargeBooksUntilKilled", count, 40, 50});
    std::printf("%d kill points, %ld books reported\n", count, reported);
    std::error_code ec;
    std::size_t setAside = 0;
    for (const auto& entry : fs::recursive_directory_iterator(env.home / "growing", ec))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) ++setAside;
    EXPECT_EQ(setAside, 0u);
}

// Run by the kill test below in a child process: adds books of twelve chapters and summarises them one
// chapter write after another, reporting each book's id once all its writes are committed.
TEST(LibraryStoreChild, DISABLED_SummarisesBooksUntilKilled) {
    ChildStores child;
    auto& settings = child.settings;
    auto& store = child.store;
    store.reloadLibrary();
    for (auto n = static_cast<std::int64_t>(store.libraryPublisher.value().size());; ++n) {
        const std::string id = "s" + std::to_string(n);
        store.addBookToLibrary(makeBook(id, n, 300));
        for (int c = 0; c < 12; ++c) store.saveChapterSummary(id, "c" + std::to_string(c), "summary", {"idea"});
        settings.flushLibraryWrites();
        child.report(id);
    }
}

TEST(LibraryStore, AKillBetweenChapterWritesNeverLeavesABookSummarisedButNotDone) {
    test::TestEnvironment env;
    const fs::path folder = env.home / "summarising";
    const unsigned seed = killSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::set<std::string> reported;
    int finishedInRows = 0, partlyInRows = 0;
    auto take = [&](const std::string& line) { reported.insert(line.substr(0, line.size() - 1)); };
    // The rows as stored, before any reading fixes a flag up: a book is done exactly when all its
    // chapters are, and every book reported as summarised is.
    auto rowsHold = [&](const fs::path& files) {
        if (!fs::exists(files / "settings.sqlite")) {
            EXPECT_TRUE(reported.empty()) << "killed before the store was made, yet a book was reported";
            return reported.empty();
        }
        std::set<std::string> doneInRows;
        for (const auto& text : query(files / "settings.sqlite", "SELECT json FROM books")) {
            const auto book = decodeJsonText<BookModel>(text);
            EXPECT_TRUE(book) << "a stored book does not decode";
            if (!book) return false;
            const auto done = std::count_if(book->chapters.begin(), book->chapters.end(),
                                            [](const ChapterModel& c) { return c.isDoneSummarise; });
            if (done == 12) {
                EXPECT_TRUE(book->isDoneSummarise) << book->id << " is torn";
                if (!book->isDoneSummarise) return false;
                ++finishedInRows;
                doneInRows.insert(book->id);
            } else if (done > 0) {
                EXPECT_FALSE(book->isDoneSummarise) << book->id;
                if (book->isDoneSummarise) return false;
                ++partlyInRows;
            }
        }
        for (const auto& id : reported) {
            EXPECT_TRUE(doneInRows.contains(id)) << id << " was reported summarised";
            if (!doneInRows.contains(id)) return false;
        }
        return true;
    };
    ASSERT_TRUE(throughKillPoints({"LibraryStoreChild.DISABLED_SummarisesBooksUntilKilled", 100,
                                   [&](int) { return folder; },
                                   [&](test::WriterProcess& child) { return runOnToARandomMoment(child, random, 2, 4000, take); },
                                   take, rowsHold},
                                  env.home / "copy"));
    // Every book reported as summarised is stored done.
    UserDefaultService settings(folder);
    std::set<std::string> done;
    for (const auto& book : settings.library())
        if (book.isDoneSummarise) done.insert(book.id);
    for (const auto& id : reported) EXPECT_TRUE(done.contains(id)) << id;
    EXPECT_GT(finishedInRows, 0);
    EXPECT_GT(partlyInRows, 0) << "no kill landed between the chapter writes of a book";
}

// Run by the test below in a child process: opens a store written by the earlier build (moving it to
// book rows), reports once it is open, and at its end how many file changes its run made (each write,
// sync, truncation, removal, and lock or unlock of the shared index). Before each change whose number
// VIRELOOM_CHILD_STOPS lists (counting from 1) it reports "before <number>: <call> <file>" and stops
// itself.
TEST(LibraryStoreChild, DISABLED_OpensAnEarlierStore) {
    ChildWorld world;
    std::set<long> stops;
    std::istringstream listed(std::getenv("VIRELOOM_CHILD_STOPS") ? std::getenv("VIRELOOM_CHILD_STOPS") : "");
    for (long stop = 0; listed >> stop;) stops.insert(stop);
    std::atomic<long> changes = 0;
    test::SqliteCallWatch watch;
    watch.beforeEachChange([&](const std::string& call) {
        const long number = ++changes;
        if (!stops.contains(number)) return;
        world.report("before " + std::to_string(number) + ": " + call);
        ::raise(SIGSTOP);
    });
    {
        UserDefaultService settings(world.folder);
        world.report("open");
    }
    world.report("changes " + std::to_string(changes.load()));
}

TEST(LibraryStore, AKillWhileMovingAnEarlierStoreLeavesEitherTheOldKeyOrEveryNewRow) {
    test::TestEnvironment env;
    const fs::path folder = env.home / "earlier", copy = env.home / "copy";
    const fs::path file = folder / "settings.sqlite";
    const std::string text = libraryText(300, 1000);
    const unsigned seed = killSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::string child = "LibraryStoreChild.DISABLED_OpensAnEarlierStore";
    // Kills land before any one of the file changes of a start, or after its last, however fast this
    // machine runs: one untouched start first counts them.
    long changes = 0;
    {
        writeEarlierStore(file, {{"library", text}, {"countryId", "\"fr\""}});
        test::WriterProcess counted(child, folder);
        for (auto line = counted.next(); !line.empty(); line = counted.next())
            if (line.starts_with("changes ")) changes = std::stol(line.substr(8));
    }
    ASSERT_GT(changes, 10);
    int killedBefore = 0, killedAfter = 0;
    auto holds = [&](const fs::path& files) {
        const fs::path store = files / "settings.sqlite";
        if (hasTable(store, "settings")) {
            ++killedBefore;
            EXPECT_EQ(query(store, "SELECT value FROM settings WHERE key = 'library'"), std::vector<std::string>{text});
            EXPECT_TRUE(query(store, "SELECT count(*) FROM books").empty() ||
                        query(store, "SELECT count(*) FROM books") == std::vector<std::string>{"0"});
        } else {
            ++killedAfter;
            EXPECT_EQ(query(store, "SELECT count(*) FROM books"), std::vector<std::string>{"300"});
            EXPECT_EQ(query(store, "SELECT value FROM settings_values WHERE key = 'countryId'"), std::vector<std::string>{"\"fr\""});
        }
        UserDefaultService settings(files);
        EXPECT_EQ(settings.library().size(), 300u);
        EXPECT_EQ(settings.countryId(), "fr");
    };
    // Each start of the child moves the store once: it stops itself before a random one of its changes
    // (its copy checked while it waits, so that its run goes on as if it had not been stopped) and is
    // killed before a later one; a point past the last change lets it end on its own. The check, which
    // moves the store left, costs more than a start here: two points a start.
    for (int start = 0; start < 15 && (killedBefore == 0 || killedAfter == 0 || start < 8); ++start) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        writeEarlierStore(file, {{"library", text}, {"countryId", "\"fr\""}});
        // The first eight starts draw one point in each sixteenth of the run (the start's and the one eight
        // further on): every part of it is met, on both sides of the move's commit, whatever the draw.
        auto within = [&](long part, long parts) {
            const long first = 1 + (changes + 1) * part / parts, last = (changes + 1) * (part + 1) / parts;
            return std::uniform_int_distribution<long>(first, last)(random);
        };
        std::set<long> points;
        if (start < 8) points = {within(start, 16), within(start + 8, 16)};
        while (points.size() < 2) points.insert(within(0, 1));
        std::string listed;
        for (const long point : points) listed += std::to_string(point) + " ";
        test::WriterProcess run(child, folder, {"VIRELOOM_CHILD_STOPS=" + listed});
        ASSERT_TRUE(run.started());
        for (auto point = points.begin(); point != points.end(); ++point) {
            SCOPED_TRACE("start " + std::to_string(start) + ", before change " + std::to_string(*point) + " of " +
                         std::to_string(changes));
            // Once the child has ended on its own, what it left stays as it is.
            const bool stopped = run.waitForStop();
            std::string said;
            for (const auto& line : run.written()) said += line;
            SCOPED_TRACE(stopped ? said : "ended on its own");
            if (std::next(point) == points.end() || !stopped) {
                run.kill();
                holds(folder);
                break;
            }
            test::copyAsKilled(folder, copy);
            holds(copy);
            run.resume();
        }
    }
    std::printf("%ld file changes a start; %d points left the old key, %d every new row\n", changes, killedBefore,
                killedAfter);
    EXPECT_GT(killedBefore, 0);
    EXPECT_GT(killedAfter, 0);
}
