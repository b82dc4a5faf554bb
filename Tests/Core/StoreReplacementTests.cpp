#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "Io/KeyValueStore.h"
#include "Io/OpeningStop.h"
#include "Io/StoreFileOps.h"
#include "Models/JsonCoding.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/FileBytes.h"
#include "Support/Core/FileFaults.h"
#include "Support/Core/FullDisk.h"
#include "Support/Core/PowerCut.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

BookModel book(int i, const std::string& title = {}) {
    BookModel b;
    b.id = "b" + std::to_string(i);
    b.title = title.empty() ? "Book " + std::to_string(i) : title;
    b.introduction = std::string(600, static_cast<char>('a' + i % 26));
    return b;
}

void run(sqlite3* db, const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
}

// The library a returning user left: 13 books, then 3 more and a changed title committed to the log
// and not yet copied into the file, whose pages fail the open check in a table of no interest (so every
// row can still be read). Returns the books as last committed.
std::vector<BookModel> damagedStoreWithCommitsInTheLog(const fs::path& folder, bool inTheLog = true, int count = 13) {
    std::vector<BookModel> books;
    for (int i = 0; i < count; ++i) books.push_back(book(i));
    {
        UserDefaultService settings(folder);
        EXPECT_TRUE(settings.setLibrary(books));
        EXPECT_TRUE(settings.setIsFirstOpen(false));
        EXPECT_TRUE(settings.setCountryId("fr"));
    }
    const fs::path file = folder / "settings.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    run(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('" + std::string(200, 'n') + "')");
    sqlite3_stmt* root = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'notes'", -1, &root, nullptr);
    sqlite3_step(root);
    const auto page = sqlite3_column_int64(root, 0);
    sqlite3_finalize(root);
    sqlite3_close(db);  // checkpointed: all in the file

    sqlite3_open(file.c_str(), &db);
    run(db, "PRAGMA wal_autocheckpoint=0");
    for (int i = count; i < count + 3; ++i) {
        books.push_back(book(i));
        EXPECT_TRUE(test::putBookRow(db, books.back()));
    }
    books[2] = book(2, "Book 2, retitled");
    EXPECT_TRUE(test::putBookRow(db, books[2]));
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    EXPECT_GT(fs::file_size(file.string() + "-wal"), 0u);
    if (!inTheLog) {
        sqlite3_open(file.c_str(), &db);
        run(db, "SELECT count(*) FROM books");
        sqlite3_close(db);  // the log copied into the file, and removed
        EXPECT_FALSE(fs::exists(file.string() + "-wal"));
    }

    std::string bytes = test::fileBytes(file);
    for (std::size_t i = 0; i < 12; ++i) bytes[(page - 1) * 4096 + i] = static_cast<char>(0xEE);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return books;
}

// What a replacement by the app's earlier versions left when it was stopped before the rows were
// carried: the damaged library (see above) renamed aside with its log, and under the live name a new
// store the store code made, with what `live` puts in it (in the folder it is given; nothing, for the
// store those versions made). Returns the books of the library set aside.
std::vector<BookModel> storeLeftByAnEarlierReplacement(const fs::path& folder, bool inTheLog,
                                                       const std::function<void(const fs::path&)>& live) {
    const auto books = damagedStoreWithCommitsInTheLog(folder, inTheLog);
    const fs::path file = folder / "settings.sqlite", aside = folder / "settings.damaged-1700000000.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"})
        if (fs::exists(file.string() + suffix)) fs::rename(file.string() + suffix, aside.string() + suffix);
    const fs::path made = folder / "made";
    KeyValueStore{made / "settings.sqlite"};
    live(made);
    for (const auto& entry : fs::directory_iterator(made))
        if (entry.path().filename().string().starts_with("settings.sqlite")) fs::rename(entry.path(), folder / entry.path().filename());
    fs::remove_all(made);
    return books;
}

// Kills its process before its `killAt`-th call (counting from 1); counts them all. With links refused,
// `keep` fails as link() does on a file system without them (exFAT, FAT), and a kill at a copy lands
// halfway through it.
class KillingOps : public StoreFileOps {
public:
    explicit KillingOps(int killAt, bool refuseLinks = false) : killAt_(killAt), refuseLinks_(refuseLinks) {}
    int calls() const { return calls_; }
    bool create(const fs::path& f) override { return before() && StoreFileOps::create(f); }
    bool keep(const fs::path& a, const fs::path& b) override {
        if (!before()) return false;
        if (!refuseLinks_) return StoreFileOps::keep(a, b);
        errno = EPERM;
        return false;
    }
    bool copy(const fs::path& a, const fs::path& b) override {
        if (++calls_ == killAt_) {
            const std::string bytes = test::fileBytes(a);
            std::ofstream(b, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
            ::raise(SIGKILL);
        }
        return StoreFileOps::copy(a, b);
    }
    bool rename(const fs::path& a, const fs::path& b) override { return before() && StoreFileOps::rename(a, b); }
    bool remove(const fs::path& f) override { return before() && StoreFileOps::remove(f); }
    bool syncFile(const fs::path& f) override { return before() && StoreFileOps::syncFile(f); }
    bool syncFolder(const fs::path& f) override { return before() && StoreFileOps::syncFolder(f); }
    bool commit(sqlite3* db, const char* sql) override { return before() && StoreFileOps::commit(db, sql); }

private:
    bool before() {
        if (++calls_ == killAt_) ::raise(SIGKILL);
        return true;
    }
    int killAt_;
    bool refuseLinks_;
    int calls_ = 0;
};

// Opens the store in a child process that is killed before its `killAt`-th file-changing call; the
// number of calls it made when it was not killed (-1 when it was).
int openInChild(const fs::path& file, int killAt, bool refuseLinks = false) {
    // Output this process has not written out yet is not the child's to write again as it ends.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        KillingOps ops(killAt, refuseLinks);
        { KeyValueStore store(file, {}, ops, nullptr); }
        ::_exit(ops.calls());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGKILL ? -1 : -2;
    return WEXITSTATUS(status);
}

// Refuses links, as a file system without them does; while `full`, no file may grow past half the size
// of the one copied whose name ends with `suffix`, so its copy stops short as on a full disk.
struct FullWhileCopying : StoreFileOps {
    explicit FullWhileCopying(std::string suffix = {}) : suffix(std::move(suffix)) {}
    bool keep(const fs::path&, const fs::path&) override {
        errno = EPERM;
        return false;
    }
    bool copy(const fs::path& from, const fs::path& to) override {
        if (!full || !from.string().ends_with(".sqlite" + suffix)) return StoreFileOps::copy(from, to);
        test::FileSizeLimit limit(fs::file_size(from) / 2);
        return StoreFileOps::copy(from, to);
    }
    std::string suffix;
    std::atomic<bool> full = true;
};

std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.insert(entry.path().filename().string());
    return out;
}

}  // namespace

// A replacement killed before any one of its file-changing calls, in turn: the next start shows every
// book at its last committed version to a returning user, and what was set aside is the damaged file
// and its log byte for byte.
TEST(StoreReplacement, AKillBeforeAnyFileChangeOfAReplacementLosesNoBookAndNoReturningUser) {
    test::TestEnvironment env;
    const fs::path fixture = env.home / "fixture";
    const auto books = damagedStoreWithCommitsInTheLog(fixture);
    const std::string damaged = test::fileBytes(fixture / "settings.sqlite");
    const std::string log = test::fileBytes(fixture / "settings.sqlite-wal");

    const fs::path counted = env.home / "counted";
    fs::copy(fixture, counted);
    const int points = openInChild(counted / "settings.sqlite", 0);
    ASSERT_GE(points, 10) << "every file change of a replacement is a kill point";
    for (const auto& name : names(counted)) EXPECT_TRUE(name.starts_with("settings.sqlite") || name.starts_with("settings.damaged-")) << name;

    int finishedAtStart = 0, madeAgain = 0;
    for (int k = 1; k <= points; ++k) {
        SCOPED_TRACE("killed before call " + std::to_string(k) + " of " + std::to_string(points));
        const fs::path folder = env.home / ("kill-" + std::to_string(k));
        fs::copy(fixture, folder);
        ASSERT_EQ(openInChild(folder / "settings.sqlite", k), -1);
        const bool ready = std::any_of(fs::directory_iterator(folder), fs::directory_iterator(),
                                       [](const auto& e) { return e.path().filename().string().find(".replaced-") != std::string::npos; });
        if (k < points) (ready ? finishedAtStart : madeAgain) += 1;

        UserDefaultService settings(folder);
        // Killed before the last folder sync, the replacement is done and its notice not shown: told now.
        EXPECT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::setAside);
        EXPECT_EQ(settings.library(), books);
        EXPECT_FALSE(settings.isFirstOpen()) << "a returning user would see onboarding";
        EXPECT_EQ(settings.countryId(), "fr");
        // One set-aside store, whole: the damaged file and its log as they were.
        const auto left = names(folder);
        std::vector<std::string> aside;
        for (const auto& name : left)
            if (name.starts_with("settings.damaged-") && name.ends_with(".sqlite")) aside.push_back(name);
        ASSERT_EQ(aside.size(), 1u) << ::testing::PrintToString(left);
        EXPECT_TRUE(test::fileBytes(folder / aside[0]) == damaged) << "the set-aside file was changed";
        EXPECT_TRUE(test::fileBytes(folder / (aside[0] + "-wal")) == log) << "the set-aside log was changed";
        for (const auto& name : left) {
            EXPECT_EQ(name.find(".replacing-"), std::string::npos) << name;
            EXPECT_EQ(name.find(".replaced-"), std::string::npos) << name;
        }
    }
    std::cout << "[ sweep    ] " << points << " kill points: " << madeAgain << " made again at the next start, "
              << finishedAtStart << " finished at the next start, 1 done before the kill (its folder sync left)\n";
}

// The same where the file system has no hard links (a card or stick formatted exFAT): the damaged
// file is set aside by copies. A kill before any one file-changing call of the replacement, and then
// before any one of the start that follows, in turn, a kill at a copy landing halfway through it: the
// start after shows every book at its last version with the notice, nothing is left over, and what was
// set aside is the damaged file and its log byte for byte.
TEST(StoreReplacement, WhereLinksAreRefusedAKillInTheReplacementOrInTheStartAfterItLosesNothing) {
    test::TestEnvironment env;
    const fs::path fixture = env.home / "fixture";
    const auto books = damagedStoreWithCommitsInTheLog(fixture);
    const std::string damaged = test::fileBytes(fixture / "settings.sqlite");
    const std::string log = test::fileBytes(fixture / "settings.sqlite-wal");
    auto copyOf = [&](const fs::path& from, const std::string& name) {
        const fs::path folder = env.home / name;
        fs::copy(from, folder);
        return folder;
    };
    const int points = openInChild(copyOf(fixture, "counted") / "settings.sqlite", 0, true);
    ASSERT_GE(points, 10);
    int sweeps = 0, nextStartPoints = 0;
    std::map<std::string, int> ended;  // how the start after the kills opened -> how often
    for (int k = 1; k <= points; ++k) {
        const fs::path killed = copyOf(fixture, "kill-" + std::to_string(k));
        ASSERT_EQ(openInChild(killed / "settings.sqlite", k, true), -1);
        const int next = openInChild(copyOf(killed, "next-" + std::to_string(k)) / "settings.sqlite", 0, true);
        ASSERT_GE(next, 0);
        nextStartPoints += next;
        // 0: the next start is not killed.
        for (int j = 0; j <= next; ++j) {
            SCOPED_TRACE("killed before call " + std::to_string(k) + " of " + std::to_string(points) + ", then before call " +
                         std::to_string(j) + " of " + std::to_string(next) + " of the next start");
            const fs::path folder = copyOf(killed, "kill-" + std::to_string(k) + "-" + std::to_string(j));
            if (j > 0) {
                ASSERT_EQ(openInChild(folder / "settings.sqlite", j, true), -1);
            }
            ASSERT_GE(openInChild(folder / "settings.sqlite", 0, true), 0);
            ++sweeps;
            {
                UserDefaultService settings(folder);
                const auto opening = settings.keyValueStore().opening();
                ++ended[opening == KeyValueStore::Opening::setAside ? "told" : opening == KeyValueStore::Opening::opened ? "untold" : "other"];
                EXPECT_EQ(opening, KeyValueStore::Opening::setAside) << "the person was never told";
                EXPECT_EQ(settings.library(), books);
                EXPECT_FALSE(settings.isFirstOpen()) << "a returning user would see onboarding";
                EXPECT_EQ(settings.countryId(), "fr");
            }
            const auto left = names(folder);
            std::vector<std::string> aside;
            for (const auto& name : left) {
                if (name.starts_with("settings.damaged-") && name.ends_with(".sqlite")) aside.push_back(name);
                EXPECT_TRUE(name.starts_with("settings.sqlite") || name.starts_with("settings.damaged-")) << "left over: " << name;
            }
            ASSERT_EQ(aside.size(), 1u) << ::testing::PrintToString(left);
            EXPECT_TRUE(test::fileBytes(folder / aside[0]) == damaged) << "the set-aside file was changed";
            EXPECT_TRUE(test::fileBytes(folder / (aside[0] + "-wal")) == log) << "the set-aside log was changed";
            fs::remove_all(folder);
        }
    }
    std::cout << "[ sweep    ] links refused: " << points << " kill points in the replacement, " << nextStartPoints
              << " in the starts after them, " << sweeps << " folders opened after: " << ::testing::PrintToString(ended) << "\n";
}

// Moving the new store in fails (the disk full at that moment), and again at the next start: every
// book at its last version shows each time, read from the new store as it stands, and the start after
// that, with room, moves it in.
TEST(StoreReplacement, AMoveInThatFailsTwiceInARowLosesNoBook) {
    test::TestEnvironment env;
    const auto books = damagedStoreWithCommitsInTheLog(env.home);
    const fs::path file = env.home / "settings.sqlite";
    struct FullAtTheMoveIn : StoreFileOps {
        explicit FullAtTheMoveIn(fs::path live) : live(std::move(live)) {}
        bool rename(const fs::path& from, const fs::path& to) override {
            if (to != live) return StoreFileOps::rename(from, to);
            errno = ENOSPC;
            return false;
        }
        fs::path live;
    } full(file);
    auto libraryOf = [](const KeyValueStore& store) {
        std::vector<BookModel> out;
        store.forEachRecord([&](std::string_view, std::string_view text) {
            if (auto b = decodeJsonText<BookModel>(text)) out.push_back(*b);
        });
        return out;
    };
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the start that finds the damage" : "the next start");
        KeyValueStore store(file, {}, full, nullptr);
        EXPECT_EQ(store.opening(), KeyValueStore::Opening::readOnly);
        EXPECT_EQ(store.readOnlyCause(), StoreError::Kind::diskFull);
        EXPECT_EQ(libraryOf(store), books);
        EXPECT_EQ(store.text("countryId"), "\"fr\"");
    }
    UserDefaultService roomAgain(env.home);
    EXPECT_EQ(roomAgain.keyValueStore().opening(), KeyValueStore::Opening::setAside);
    EXPECT_EQ(roomAgain.library(), books);
    EXPECT_FALSE(roomAgain.isFirstOpen());
    for (const auto& name : names(env.home))
        EXPECT_TRUE(name == "tmp" || name.starts_with("settings.sqlite") || name.starts_with("settings.damaged-")) << "left over: " << name;
}

// A stop (the app closing) while the opening checks a large store, or reads what a damaged one still
// gives, ends it within a few reads of the file, with no lock to wait for: the check under way is
// interrupted, and the reading asks at each row. Nothing is changed.
TEST(StoreReplacement, AStopWhileALargeStoreIsCheckedOrSalvagedEndsItWithinAFewReads) {
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "stopped while it reads the damaged store" : "stopped while it checks the store");
        test::TestEnvironment env;
        const fs::path file = env.home / "settings.sqlite";
        if (damaged) {
            damagedStoreWithCommitsInTheLog(env.home, false, 6000);
        } else {
            std::vector<BookModel> books;
            for (int i = 0; i < 6000; ++i) books.push_back(book(i));
            ASSERT_TRUE(UserDefaultService(env.home).setLibrary(books));
        }
        const auto before = names(env.home);
        const std::string bytes = test::fileBytes(file);
        const long long pages = static_cast<long long>(fs::file_size(file) / 4096);
        auto stop = std::make_shared<OpeningStop>();
        test::ConsoleCapture console;
        long long stoppedAt = 0;
        test::FileReads reads([&](long long count) {
            const bool now = damaged ? console.contains("fails the database check") : count == pages / 4;
            if (now && stoppedAt == 0) {
                stoppedAt = count;
                stop->stop();
            }
        });
        {
            KeyValueStore store(file, {}, StoreFileOps::standard(), stop);
            EXPECT_FALSE(store.isOpen());
        }
        ASSERT_GT(stoppedAt, 0);
        EXPECT_LT(reads.count() - stoppedAt, 32) << "of " << pages << " pages, read from read " << stoppedAt;
        for (const auto& name : names(env.home)) EXPECT_TRUE(before.contains(name) || name.starts_with("settings.sqlite-")) << name;
        EXPECT_TRUE(test::fileBytes(file) == bytes);
    }
}

// Damage found on a disk with no room for a new store: nothing of the library is dropped, the notice
// says what happened, and the next start with room shows every book.
TEST(StoreReplacement, DamageOnAFullDiskKeepsTheDamagedFileAndHoldsWhatCouldBeRead) {
    test::TestEnvironment env;
    test::FullDisk::install();
    const fs::path file = env.home / "settings.sqlite";
    const auto books = damagedStoreWithCommitsInTheLog(env.home);
    const auto before = names(env.home);
    const std::string damaged = test::fileBytes(file);
    {
        test::FullDisk full;
        UserDefaultService settings(env.home);
        const auto report = settings.keyValueStore().openingReport();
        EXPECT_EQ(report.opening, KeyValueStore::Opening::readOnly);
        EXPECT_TRUE(report.damagedKept);
        EXPECT_EQ(settings.library(), books);
        EXPECT_FALSE(settings.isFirstOpen());
        const auto notice = settings.openingNotice(0).value_or(StoreNoticeText{}).text();
        EXPECT_NE(notice.find("damaged"), std::string::npos) << notice;
        EXPECT_NE(notice.find("16 books"), std::string::npos) << notice;
        EXPECT_NE(notice.find("Free some space"), std::string::npos) << notice;
        // Held for the session on top of what was read.
        const auto failed = test::failedWrites(settings, [&] { settings.setCountryId("de"); });
        EXPECT_TRUE(failed.size() == 1 && failed.front().held);
        EXPECT_EQ(settings.countryId(), "de");
        EXPECT_EQ(names(env.home), before) << "the damaged file stays where it was, alone";
        EXPECT_TRUE(test::fileBytes(file) == damaged);
    }
    UserDefaultService roomAgain(env.home);
    EXPECT_EQ(roomAgain.keyValueStore().opening(), KeyValueStore::Opening::setAside);
    EXPECT_EQ(roomAgain.library(), books);
    EXPECT_FALSE(roomAgain.isFirstOpen());
}

// Changes a store held while it could not write go into the store that replaces it, and are held no
// more: a later write is the one read back, and it lasts.
TEST(StoreReplacement, ChangesHeldBeforeAReplacementAreCarriedIntoItAndLaterWritesWin) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    {
        UserDefaultService settings(env.home);
        ASSERT_TRUE(settings.setCountryId("fr"));
        ASSERT_TRUE(settings.setIsShowGuide(false));
        ASSERT_TRUE(settings.setLibrary({book(0), book(1)}));
    }
    ASSERT_TRUE(test::damageSettingsIndex(file));
    std::optional<UserDefaultService> settings;
    {
        test::FileSizeLimit full(16 * 1024);  // no room for the shared index: read-only, the disk full
        settings.emplace(env.home);
    }
    ASSERT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::readOnly);
    const auto held = test::failedWrites(*settings, [&] {
        settings->setCountryId("de");
        settings->saveBook(std::make_shared<const BookModel>(book(2)));
    });
    ASSERT_EQ(held.size(), 2u);
    EXPECT_TRUE(held[0].held && held[1].held);
    EXPECT_FALSE(settings->isShowGuide());
    EXPECT_EQ(settings->countryId(), "de");

    // With room again, the next write opens the store for writing and meets the damage: replaced.
    env.advance(3);
    ASSERT_TRUE(settings->setCountryId("it"));
    settings->flushLibraryWrites();
    ASSERT_EQ(settings->keyValueStore().opening(), KeyValueStore::Opening::setAside);
    EXPECT_EQ(settings->countryId(), "it");
    EXPECT_EQ(settings->library(), (std::vector<BookModel>{book(0), book(1), book(2)}));
    settings.reset();
    UserDefaultService reopened(env.home);
    EXPECT_EQ(reopened.countryId(), "it");
    EXPECT_EQ(reopened.library(), (std::vector<BookModel>{book(0), book(1), book(2)}));
}

// A reading in batches that another thread's replacement overtakes goes on at the row it stood at.
TEST(StoreReplacement, ALibraryReadInBatchesAcrossAReplacementMissesNoBook) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    {
        KeyValueStore store(file);
        KeyValueStore::RecordChange all, firstHalf;
        for (int i = 0; i < 100; ++i) all.put.emplace_back("b" + std::to_string(i), "text " + std::to_string(i));
        for (int i = 0; i < 50; ++i) firstHalf.remove.push_back("b" + std::to_string(i));
        ASSERT_TRUE(store.changeRecords(all));
        ASSERT_TRUE(store.changeRecords(firstHalf));  // rows 51..100 left
        ASSERT_TRUE(store.setText("countryId", "\"fr\""));
    }
    ASSERT_TRUE(test::damageSettingsIndex(file));
    KeyValueStore store(file);
    std::vector<std::string> seen;
    store.forEachRecord([&](std::string_view id, std::string_view) {
        if (seen.empty()) std::thread([&] { EXPECT_TRUE(store.setText("countryId", "\"de\"")); }).join();
        seen.emplace_back(id);
    });
    ASSERT_EQ(store.opening(), KeyValueStore::Opening::setAside);
    std::vector<std::string> expected;
    for (int i = 50; i < 100; ++i) expected.push_back("b" + std::to_string(i));
    EXPECT_EQ(seen, expected);
}

// What the notice tells is one state of the store: never a replacement half told.
TEST(StoreReplacement, TheNoticeReadWhileDamageIsHandledIsBeforeOrAfterIt) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    {
        UserDefaultService settings(env.home);
        std::vector<BookModel> books;
        for (int i = 0; i < 300; ++i) books.push_back(book(i));
        ASSERT_TRUE(settings.setLibrary(books));
        ASSERT_TRUE(settings.setCountryId("fr"));
    }
    ASSERT_TRUE(test::damageSettingsIndex(file));
    UserDefaultService settings(env.home);
    std::atomic<bool> done{false};
    std::set<std::string> told;
    std::thread reader([&] {
        while (!done) told.insert(settings.openingNotice(0).value_or(StoreNoticeText{"(none)", "", ""}).text());
    });
    // The write meets the damaged index on the writer.
    settings.setCountryId("de");
    settings.flushLibraryWrites();
    done = true;
    reader.join();
    told.insert(settings.openingNotice(0).value_or(StoreNoticeText{"(none)", "", ""}).text());
    const std::string after = settings.openingNotice(0).value_or(StoreNoticeText{}).text();
    EXPECT_NE(after.find("Carried into it: 300 books and 1 setting"), std::string::npos) << after;
    told.erase("(none)");
    told.erase(after);
    EXPECT_TRUE(told.empty()) << ::testing::PrintToString(told);
}

// An empty store beside a library an earlier version set aside and never carried: the next start
// carries every book into the live store, once, and leaves the set-aside file as it was. A store that
// holds anything of the person's, or a set-aside file that gives nothing, is left as it is.
TEST(StoreReplacement, AnEmptyStoreBesideALibrarySetAsideEarlierTakesItInOnce) {
    struct Case {
        const char* name;
        bool inTheLog;
        std::function<void(const fs::path&)> live;
        bool carried;
        std::vector<BookModel> liveBooks = {};
        bool unreadable = false;  // the set-aside file is no database at all
    };
    auto nothing = [](const fs::path&) {};
    const std::vector<Case> cases = {
        {"empty, commits in the set-aside log", true, nothing, true},
        {"empty, all in the set-aside file", false, nothing, true},
        {"one setting", true, [](const fs::path& f) { ASSERT_TRUE(UserDefaultService(f).setCountryId("de")); }, false},
        {"one book", true, [](const fs::path& f) { ASSERT_TRUE(UserDefaultService(f).setLibrary({book(99)})); }, false, {book(99)}},
        {"empty, set-aside file unreadable", false, nothing, false, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        const auto books = storeLeftByAnEarlierReplacement(env.home, c.inTheLog, c.live);
        const fs::path aside = env.home / "settings.damaged-1700000000.sqlite";
        if (c.unreadable) std::ofstream(aside, std::ios::binary | std::ios::trunc) << "not a database" << std::string(5000, 'x');
        // The set-aside file with its log and index, as they were.
        auto asideFiles = [&] {
            std::map<std::string, std::string> out;
            for (const char* suffix : {"", "-wal", "-shm"})
                if (fs::exists(aside.string() + suffix)) out.emplace(suffix, test::fileBytes(aside.string() + suffix));
            return out;
        };
        const auto asideBytes = asideFiles();
        const auto before = names(env.home);
        std::set<std::string> asideBefore;
        for (const auto& name : before)
            if (!name.starts_with("settings.sqlite")) asideBefore.insert(name);
        const std::string liveBytes = test::fileBytes(env.home / "settings.sqlite");
        {
            UserDefaultService settings(env.home);
            const auto report = settings.keyValueStore().openingReport();
            if (c.carried) {
                EXPECT_EQ(report.opening, KeyValueStore::Opening::setAside);
                EXPECT_EQ(report.setAsideFile, aside);
                EXPECT_EQ(settings.library(), books);
                EXPECT_FALSE(settings.isFirstOpen()) << "a returning user would see onboarding";
                EXPECT_EQ(settings.countryId(), "fr");
                const auto notice = settings.openingNotice(0).value_or(StoreNoticeText{}).text();
                EXPECT_NE(notice.find("Your library was damaged."), std::string::npos) << notice;
                EXPECT_NE(notice.find("Carried into it: 16 books and "), std::string::npos) << notice;
                EXPECT_NE(notice.find("kept as " + aside.string()), std::string::npos) << notice;
            } else {
                EXPECT_EQ(report.opening, KeyValueStore::Opening::opened);
                EXPECT_EQ(settings.library(), c.liveBooks);
                EXPECT_EQ(settings.openingNotice(0), std::nullopt);
            }
        }
        if (!c.carried) {
            EXPECT_EQ(names(env.home), before);
            EXPECT_TRUE(test::fileBytes(env.home / "settings.sqlite") == liveBytes) << "the live store was changed";
        }
        EXPECT_TRUE(asideFiles() == asideBytes) << "the set-aside file was changed";
        auto setAside = [&] {
            std::set<std::string> out;
            for (const auto& name : names(env.home))
                if (!name.starts_with("settings.sqlite")) out.insert(name);
            return out;
        };
        EXPECT_EQ(setAside(), asideBefore) << "nothing is added beside what was set aside";
        // Once: the next start finds the library in the live store and has nothing to tell.
        UserDefaultService again(env.home);
        EXPECT_EQ(again.keyValueStore().opening(), KeyValueStore::Opening::opened);
        EXPECT_EQ(again.library(), c.carried ? books : c.liveBooks);
        EXPECT_TRUE(asideFiles() == asideBytes) << "the set-aside file was changed";
    }
}

// An empty store beside a library an earlier version set aside, on a disk too full to take it in: the
// set-aside books show, read-only, with a notice that says so (not a first launch), and the launch's
// writes are held rather than make the empty store one that holds something. The next start with
// room takes the library in.
TEST(StoreReplacement, ALibrarySetAsideEarlierShowsOnAFullDiskAndIsTakenInWithRoom) {
    test::TestEnvironment env;
    test::FullDisk::install();
    const auto books = storeLeftByAnEarlierReplacement(env.home, true, [](const fs::path&) {});
    const fs::path file = env.home / "settings.sqlite", aside = env.home / "settings.damaged-1700000000.sqlite";
    const std::string live = test::fileBytes(file), asideBytes = test::fileBytes(aside);
    {
        test::FullDisk full;
        UserDefaultService settings(env.home);
        const auto report = settings.keyValueStore().openingReport();
        EXPECT_EQ(report.opening, KeyValueStore::Opening::readOnly);
        EXPECT_EQ(report.readOnlyCause, StoreError::Kind::diskFull);
        EXPECT_EQ(settings.library(), books);
        EXPECT_FALSE(settings.isFirstOpen()) << "a returning user would see onboarding";
        EXPECT_EQ(settings.countryId(), "fr");
        const auto notice = settings.openingNotice(0).value_or(StoreNoticeText{}).text();
        EXPECT_NE(notice.find("set aside as " + aside.string()), std::string::npos) << notice;
        EXPECT_NE(notice.find("16 books"), std::string::npos) << notice;
        EXPECT_NE(notice.find("Free some space"), std::string::npos) << notice;
        const auto failed = test::failedWrites(settings, [&] { settings.setIsFirstLaunch(false); });
        EXPECT_TRUE(failed.size() == 1 && failed.front().held);
    }
    EXPECT_TRUE(test::fileBytes(file) == live) << "the empty store was written";
    UserDefaultService roomAgain(env.home);
    EXPECT_EQ(roomAgain.keyValueStore().opening(), KeyValueStore::Opening::setAside);
    EXPECT_EQ(roomAgain.library(), books);
    EXPECT_FALSE(roomAgain.isFirstOpen());
    EXPECT_TRUE(test::fileBytes(aside) == asideBytes) << "the set-aside file was changed";
}

// Taking in a set-aside library killed before any one of its file-changing calls, in turn: the next
// start shows every book to a returning user and says where they came from, and the set-aside file
// and log are as they were.
TEST(StoreReplacement, AKillWhileAnEmptyStoreTakesInASetAsideLibraryLosesNothing) {
    test::TestEnvironment env;
    const fs::path fixture = env.home / "fixture";
    const auto books = storeLeftByAnEarlierReplacement(fixture, true, [](const fs::path&) {});
    const std::string aside = "settings.damaged-1700000000.sqlite";
    const std::string damaged = test::fileBytes(fixture / aside), log = test::fileBytes(fixture / (aside + "-wal"));

    const fs::path counted = env.home / "counted";
    fs::copy(fixture, counted);
    const int points = openInChild(counted / "settings.sqlite", 0);
    ASSERT_GE(points, 5) << "taking in the set-aside library is a replacement with its kill points";
    for (int k = 1; k <= points; ++k) {
        SCOPED_TRACE("killed before call " + std::to_string(k) + " of " + std::to_string(points));
        const fs::path folder = env.home / ("kill-" + std::to_string(k));
        fs::copy(fixture, folder);
        ASSERT_EQ(openInChild(folder / "settings.sqlite", k), -1);

        UserDefaultService settings(folder);
        const auto report = settings.keyValueStore().openingReport();
        EXPECT_EQ(report.opening, KeyValueStore::Opening::setAside);
        EXPECT_EQ(report.setAsideFile, folder / aside);
        EXPECT_EQ(settings.library(), books);
        EXPECT_FALSE(settings.isFirstOpen()) << "a returning user would see onboarding";
        EXPECT_TRUE(test::fileBytes(folder / aside) == damaged) << "the set-aside file was changed";
        EXPECT_TRUE(test::fileBytes(folder / (aside + "-wal")) == log) << "the set-aside log was changed";
        for (const auto& name : names(folder))
            EXPECT_TRUE(name == "tmp" || name.starts_with("settings.sqlite") || name.starts_with(aside)) << name;
    }
    std::cout << "[ sweep    ] " << points << " kill points\n";
}

// Where a link cannot be made, whatever the file system answers (no links at all, a FUSE or network
// file system that does not implement them, an I/O error), the damaged file is set aside by copies:
// the replacement is finished and the library opens for writing with every book.
TEST(StoreReplacement, ALinkRefusedWithAnyErrorIsReplacedByACopy) {
    struct RefusingLinks : StoreFileOps {
        explicit RefusingLinks(int error) : error(error) {}
        bool keep(const fs::path&, const fs::path&) override {
            errno = error;
            return false;
        }
        int error;
    };
    for (const int error : {EPERM, ENOSYS, EIO}) {
        SCOPED_TRACE(std::strerror(error));
        test::TestEnvironment env;
        const auto books = damagedStoreWithCommitsInTheLog(env.home);
        const std::string damaged = test::fileBytes(env.home / "settings.sqlite");
        RefusingLinks ops(error);
        {
            KeyValueStore store(env.home / "settings.sqlite", {}, ops, nullptr);
            EXPECT_EQ(store.opening(), KeyValueStore::Opening::setAside);
            EXPECT_EQ(store.records().size(), books.size());
        }
        UserDefaultService settings(env.home);
        EXPECT_EQ(settings.library(), books);
        EXPECT_TRUE(test::fileBytes(env.home / "settings.damaged-1700000000.sqlite") == damaged);
        for (const auto& name : names(env.home))
            EXPECT_TRUE(name == "tmp" || name.starts_with("settings.sqlite") || name.starts_with("settings.damaged-")) << name;
    }
}

// A set-aside name that another file took after the new store was made (the person's own file, a
// copy from a backup) is left as it is: the damaged file is set aside under a fresh name, the
// replacement is finished, and the notice names where the damaged file went.
TEST(StoreReplacement, ASetAsideNameTakenByAnotherFileLeavesItAndFinishesTheReplacement) {
    // Puts the other file under the set-aside name of the replacement as it is named ready.
    struct TakingTheName : StoreFileOps {
        TakingTheName(std::string suffix, bool refuseLinks) : suffix(std::move(suffix)), refuseLinks(refuseLinks) {}
        bool rename(const fs::path& from, const fs::path& to) override {
            const std::string name = to.filename().string(), ready = "settings.replaced-";
            if (taken.empty() && name.starts_with(ready)) {
                const std::string tag = name.substr(ready.size(), name.size() - ready.size() - std::string(".sqlite").size());
                taken = to.parent_path() / ("settings.damaged-" + tag + suffix);
                std::ofstream(taken, std::ios::binary) << "a file of the person's";
            }
            return StoreFileOps::rename(from, to);
        }
        bool keep(const fs::path& from, const fs::path& to) override {
            if (!refuseLinks) return StoreFileOps::keep(from, to);
            errno = EPERM;
            return false;
        }
        std::string suffix;
        bool refuseLinks;
        fs::path taken;
    };
    for (const bool refuseLinks : {false, true}) {
        for (const std::string suffix : {".sqlite", ".sqlite-wal"}) {
            SCOPED_TRACE(suffix + (refuseLinks ? ", links refused" : ", with links"));
            test::TestEnvironment env;
            const fs::path file = env.home / "settings.sqlite";
            const auto books = damagedStoreWithCommitsInTheLog(env.home);
            const std::string damaged = test::fileBytes(file), log = test::fileBytes(file.string() + "-wal");
            TakingTheName ops(suffix, refuseLinks);
            fs::path setAside;
            {
                KeyValueStore store(file, {}, ops, nullptr);
                EXPECT_EQ(store.opening(), KeyValueStore::Opening::setAside);
                setAside = store.setAsideFile();
            }
            ASSERT_FALSE(ops.taken.empty());
            EXPECT_TRUE(test::fileBytes(ops.taken) == "a file of the person's") << "the other file was changed";
            EXPECT_NE(setAside.string() + suffix.substr(7), ops.taken.string());
            EXPECT_TRUE(test::fileBytes(setAside) == damaged) << setAside;
            EXPECT_TRUE(test::fileBytes(setAside.string() + "-wal") == log) << setAside;
            UserDefaultService settings(env.home);
            EXPECT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::setAside);
            EXPECT_EQ(settings.keyValueStore().setAsideFile(), setAside) << "the notice names another file";
            EXPECT_EQ(settings.library(), books);
            for (const auto& name : names(env.home)) {
                EXPECT_EQ(name.find(".replacing-"), std::string::npos) << name;
                EXPECT_EQ(name.find(".replaced-"), std::string::npos) << name;
            }
        }
    }
}

// The disk fills up under the replacement of a damaged library: the notice says the disk is full and
// that freeing space mends it, not that the folder cannot be written.
TEST(StoreReplacement, AFullDiskMetByTheReplacementIsToldAsAFullDisk) {
    test::TestEnvironment env;
    damagedStoreWithCommitsInTheLog(env.home, true, 60);
    std::optional<UserDefaultService> settings;
    {
        test::FileSizeLimit full(16 * 1024);
        settings.emplace(env.home);
    }
    const auto report = settings->keyValueStore().openingReport();
    ASSERT_EQ(report.opening, KeyValueStore::Opening::readOnly);
    ASSERT_TRUE(report.damagedKept);
    EXPECT_EQ(report.readOnlyCause, StoreError::Kind::diskFull);
    const auto notice = settings->openingNotice(0).value_or(StoreNoticeText{}).text();
    EXPECT_NE(notice.find("because the disk is full"), std::string::npos) << notice;
    EXPECT_NE(notice.find("Free some space"), std::string::npos) << notice;
}

// Where links are refused, the disk fills up while the damaged file, or its log, is copied aside: the
// store says the disk is full (not that its folder cannot be written), so the person is told to free
// some space, and once there is room the next write finishes the replacement.
TEST(StoreReplacement, WhereLinksAreRefusedAFullDiskMetWhileTheDamagedFileIsCopiedAsideIsToldAsAFullDisk) {
    for (const std::string suffix : {"", "-wal"}) {
        SCOPED_TRACE("the copy of settings.sqlite" + suffix);
        test::TestEnvironment env;
        const fs::path file = env.home / "settings.sqlite";
        const auto books = damagedStoreWithCommitsInTheLog(env.home);
        const std::string damaged = test::fileBytes(file);
        FullWhileCopying ops(suffix);
        test::ConsoleCapture console;
        KeyValueStore store(file, {}, ops, nullptr);
        const auto report = store.openingReport();
        ASSERT_EQ(report.opening, KeyValueStore::Opening::readOnly) << console.text();
        EXPECT_FALSE(report.damagedKept);
        EXPECT_EQ(report.readOnlyCause, StoreError::Kind::diskFull) << console.text();
        EXPECT_EQ(store.records().size(), books.size());

        ops.full = false;
        env.advance(3);
        EXPECT_TRUE(store.setText("countryId", "\"de\"")) << console.text();
        EXPECT_NE(store.opening(), KeyValueStore::Opening::readOnly);
        EXPECT_TRUE(test::fileBytes(env.home / "settings.damaged-1700000000.sqlite") == damaged) << "the damaged file was not set aside";
    }
}

// Changes held for a full disk; room comes back, and the try that writes them meets damage; the mend
// builds a new store but cannot set the damaged file aside (links refused, the copy meets the full
// disk), so it waits for room, only reading. The changes made after it are held with it and saved once
// there is room, never lost as writes to a store that only reads.
TEST(StoreReplacement, AMendInsideARetryThatMustWaitForRoomLeavesLaterChangesSavedOnceThereIsRoom) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    {
        UserDefaultService settings(env.home);
        ASSERT_TRUE(settings.setLibrary({book(0), book(1), book(2)}));
        ASSERT_TRUE(settings.setIsFirstLaunch(false));
        ASSERT_TRUE(settings.setLogoApp("AppIcon_2"));
    }
    // Damage the first look-up of a setting meets: the open's check passes it.
    ASSERT_TRUE(test::damageSettingsIndex(file));
    const std::string damaged = test::fileBytes(file);
    test::FullDisk::install();
    FullWhileCopying ops;
    test::ConsoleCapture console;
    fs::path setAside;
    {
        KeyValueStore store(file, {}, ops, nullptr);
        ASSERT_EQ(store.opening(), KeyValueStore::Opening::opened);
        {
            test::FullDisk full;
            KeyValueStore::RecordChange added;
            added.put = {{"b3", "{\"id\":\"b3\"}"}};
            const auto held = store.changeRecords(added);
            ASSERT_TRUE(held.holds()) << console.text();
            // A setting the damaged index leads astray: its write meets the damage.
            EXPECT_TRUE(store.setText("logoApp", "\"AppIcon_4\"").holds());
        }
        // Room again: the retry on the background queue writes what is held, meets the damage, and the
        // new store waits for room to be moved in.
        env.advance(3);
        env.drainQueues();
        ASSERT_EQ(store.openingReport().opening, KeyValueStore::Opening::readOnly) << console.text();
        ASSERT_EQ(store.readOnlyCause(), StoreError::Kind::diskFull);

        const auto early = store.setText("isShowGuide", "false");
        EXPECT_TRUE(early.ok() || early.holds()) << console.text();
        ops.full = false;
        env.advance(3);
        env.drainQueues();
        EXPECT_TRUE(store.setText("countryId", "\"fr\"")) << console.text();
        EXPECT_EQ(store.opening(), KeyValueStore::Opening::setAside) << console.text();
        EXPECT_TRUE(store.setText("readOption", "{}")) << console.text();
        setAside = store.setAsideFile();
    }
    KeyValueStore reopened(file);
    EXPECT_EQ(reopened.text("countryId"), "\"fr\"");
    EXPECT_EQ(reopened.text("isShowGuide"), "false");
    EXPECT_EQ(reopened.text("logoApp"), "\"AppIcon_4\"");
    EXPECT_EQ(reopened.text("readOption"), "{}");
    EXPECT_EQ(reopened.records().size(), 4u);
    EXPECT_TRUE(!setAside.empty() && test::fileBytes(setAside) == damaged) << "the damaged file was not set aside: " << setAside;
}

// A person's change to a book meets damage in a store that was being written; the mend builds a new
// store but cannot set the damaged file aside (links refused, the copy meets the full disk), so it
// waits for room, only reading. The change comes back held for a full disk, not failed as a write to a
// store that only reads, and it is saved once there is room.
TEST(StoreReplacement, ABookChangeWhoseMendMustWaitForRoomIsHeldAndSavedOnceThereIsRoom) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    {
        UserDefaultService settings(env.home);
        ASSERT_TRUE(settings.setLibrary({book(0), book(1), book(2)}));
    }
    // Damage the book's look-up by id meets: the open's check passes it.
    ASSERT_TRUE(test::damageIndex(file, "sqlite_autoindex_books_1"));
    const std::vector<BookModel> changed{book(0), book(1, "Book 1, read to the end"), book(2)};
    FullWhileCopying ops;
    test::ConsoleCapture console;
    {
        UserDefaultService settings(env.home, nullptr, &ops);
        ASSERT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::opened);
        const auto failed = test::failedWrites(settings, [&] { settings.saveBook(std::make_shared<const BookModel>(changed[1])); });
        ASSERT_EQ(failed.size(), 1u) << console.text();
        EXPECT_TRUE(failed.front().held) << failed.front().detail;
        EXPECT_EQ(failed.front().kind, StoreError::Kind::diskFull) << failed.front().detail;
        ASSERT_EQ(settings.keyValueStore().readOnlyCause(), StoreError::Kind::diskFull) << console.text();
        EXPECT_EQ(settings.library(), changed);

        ops.full = false;
        env.advance(3);
        env.drainQueues();
        EXPECT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::setAside) << console.text();
        EXPECT_EQ(settings.keyValueStore().heldCount().books, 0u) << console.text();
    }
    UserDefaultService reopened(env.home);
    EXPECT_EQ(reopened.library(), changed);
}

// Where links are refused, a replacement made at the start waits for room, with a change held beside
// it. Room comes back and the app ends within a few seconds, before the next try: the end's last try
// (after the stop that ends the long reads) moves the replacement in and writes the change, and says
// nothing of a full disk.
TEST(StoreReplacement, AChangeHeldBesideAReplacementWaitingForRoomIsWrittenAtTheEndOnceThereIsRoom) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    const auto books = damagedStoreWithCommitsInTheLog(env.home);
    const std::string damaged = test::fileBytes(file);
    FullWhileCopying ops;
    auto stop = std::make_shared<OpeningStop>();
    {
        UserDefaultService settings(env.home, stop, &ops);
        const auto report = settings.keyValueStore().openingReport();
        ASSERT_EQ(report.opening, KeyValueStore::Opening::readOnly);
        ASSERT_EQ(report.readOnlyCause, StoreError::Kind::diskFull);
        EXPECT_EQ(test::failedWrites(settings, [&] { settings.setCountryId("de"); }).size(), 1u);

        ops.full = false;
        env.advance(1);
        stop->stop();
        settings.flushLibraryWrites();
        EXPECT_EQ(settings.writeHeldAtEnd(), std::nullopt);
        settings.keyValueStore().closeAtQuit();
    }
    UserDefaultService reopened(env.home);
    EXPECT_EQ(reopened.countryId(), "de");
    EXPECT_EQ(reopened.library(), books);
    EXPECT_TRUE(test::fileBytes(env.home / "settings.damaged-1700000000.sqlite") == damaged) << "the damaged file was not set aside";
}

// The app ends while a write's mend of damage runs: the mend stops, and the end's line says so and
// counts only the change that was made, not every setting the store holds.
TEST(StoreReplacement, TheEndsLineAfterAStoppedMendCountsOnlyWhatWasChanged) {
    test::TestEnvironment env;
    const fs::path file = env.home / "settings.sqlite";
    {
        UserDefaultService settings(env.home);
        ASSERT_TRUE(settings.setLibrary({book(0), book(1)}));
        ASSERT_TRUE(settings.setIsFirstLaunch(false));
        ASSERT_TRUE(settings.setLogoApp("AppIcon_2"));
    }
    ASSERT_TRUE(test::damageSettingsIndex(file));
    test::ConsoleCapture console;
    auto stop = std::make_shared<OpeningStop>();
    UserDefaultService settings(env.home, stop);
    ASSERT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::opened);
    // The end's stop, then the write queued before it meets the damage (its look-up by key).
    stop->stop();
    settings.setLogoApp("AppIcon_3");
    settings.flushLibraryWrites();
    const auto said = settings.writeHeldAtEnd().value_or("");
    EXPECT_EQ(said, "the app ended while it mended the damaged library: changes to 1 setting were not saved in " +
                        file.string() + ".")
        << console.text();
    settings.keyValueStore().closeAtQuit();
}

namespace {

// Every text a session wrote under each book id or setting key, in order, and how many of them were
// acknowledged (their write returned) before the power was cut.
struct Written {
    std::map<std::string, std::vector<std::string>> texts;
    std::map<std::string, std::size_t> acknowledged;
    void write(const std::string& key, const std::string& text, const test::PowerCut& power, const std::function<bool()>& run) {
        texts[key].push_back(text);
        if (run() && !power.cut()) acknowledged[key] = texts[key].size();
    }
    // True when `text` (none: nothing stored) is the last acknowledged text under `key` or one written
    // after it; with nothing acknowledged, nothing or any text written.
    bool holds(const std::string& key, const std::optional<std::string>& text) const {
        const auto& all = texts.at(key);
        const std::size_t from = acknowledged.contains(key) ? acknowledged.at(key) - 1 : 0;
        if (!text) return from == 0 && !acknowledged.contains(key);
        return std::find(all.begin() + static_cast<long>(from), all.end(), *text) != all.end();
    }
};

// Runs `session` on a copy of `fixture` once to count its points, then again with the power cut before
// each of them in turn (and, before each write, torn), and hands each image the cut left to `check`.
// How many cuts were made: "<points> points, <torn> of them writes also torn".
std::string cutAtEveryPoint(const fs::path& fixture, const fs::path& work, bool refuseLinks,
                    const std::function<void(test::PowerCut&, const fs::path& folder, Written&)>& session,
                    const std::function<void(const fs::path& image, const Written&)>& check) {
    const fs::path folder = work / "folder", image = work / "image";
    auto fresh = [&] {
        fs::remove_all(folder);
        fs::copy(fixture, folder);
    };
    std::vector<std::string> calls;
    {
        fresh();
        test::PowerCut counting(folder, 0, test::PowerCut::Kind::dropped, image, refuseLinks);
        Written written;
        session(counting, folder, written);
        calls = counting.calls();
    }
    EXPECT_GE(calls.size(), 10u) << "a session changes its files";
    int cuts = 0, torn = 0;
    for (const auto kind : {test::PowerCut::Kind::dropped, test::PowerCut::Kind::torn}) {
        for (std::size_t at = 1; at <= calls.size(); ++at) {
            if (kind == test::PowerCut::Kind::torn && !calls[at - 1].starts_with("write ")) continue;
            SCOPED_TRACE(std::string(kind == test::PowerCut::Kind::torn ? "torn" : "cut") + " at point " + std::to_string(at) +
                         " of " + std::to_string(calls.size()) + ": before " + calls[at - 1]);
            fresh();
            Written written;
            {
                test::PowerCut power(folder, static_cast<int>(at), kind, image, refuseLinks);
                session(power, folder, written);
                EXPECT_TRUE(power.cut());
                EXPECT_EQ(power.calls().at(at - 1), calls[at - 1]) << "the session ran another way";
            }
            check(image, written);
            ++(kind == test::PowerCut::Kind::torn ? torn : cuts);
        }
    }
    return std::to_string(cuts) + " points, " + std::to_string(torn) + " of them writes also torn";
}

// `folder` holds one set-aside store: the damaged file and its log, byte for byte.
void oneSetAside(const fs::path& folder, const std::string& damaged, const std::string& log) {
    std::vector<std::string> aside;
    for (const auto& name : names(folder))
        if (name.starts_with("settings.damaged-") && name.ends_with(".sqlite")) aside.push_back(name);
    ASSERT_EQ(aside.size(), 1u) << ::testing::PrintToString(names(folder));
    EXPECT_TRUE(test::fileBytes(folder / aside[0]) == damaged) << "the set-aside file was changed";
    EXPECT_TRUE(test::fileBytes(folder / (aside[0] + "-wal")) == log) << "the set-aside log was changed";
}

std::string bookText(int i, int version) {
    return encodeJsonText(book(i, "Book " + std::to_string(i) + ", version " + std::to_string(version))).value_or("");
}

}  // namespace

// The power is cut before each point of a session that opens a store (a new one, or one holding three
// books) and writes books and settings to it one transaction at a time, then closes it: with what was not
// synced dropped, and at each write with half of that write kept as well. The next start opens the store
// with every book and setting at its last acknowledged text or a later one, and nothing else.
TEST(StorePowerCut, APowerCutAtAnyPointOfASessionOfWritesLosesNoAcknowledgedWrite) {
    for (const int before : {0, 3}) {
        SCOPED_TRACE(before == 0 ? "a new store" : "a store holding three books");
        test::TestEnvironment env;
        const fs::path fixture = env.home / "fixture";
        fs::create_directories(fixture);
        if (before > 0) {
            KeyValueStore store(fixture / "settings.sqlite");
            KeyValueStore::RecordChange first;
            for (int i = 0; i < before; ++i) first.put.emplace_back("b" + std::to_string(i), bookText(i, 0));
            ASSERT_TRUE(store.changeRecords(first));
            ASSERT_TRUE(store.setText("countryId", "\"fr\""));
        }
        auto session = [&](test::PowerCut& power, const fs::path& folder, Written& written) {
            for (int i = 0; i < before; ++i) {
                written.texts["b" + std::to_string(i)] = {bookText(i, 0)};
                written.acknowledged["b" + std::to_string(i)] = 1;
            }
            if (before > 0) {
                written.texts["countryId"] = {"\"fr\""};
                written.acknowledged["countryId"] = 1;
            }
            KeyValueStore store(folder / "settings.sqlite", {}, power.ops(), nullptr);
            for (int v = 1; v <= 8; ++v) {
                const int i = v % 5;
                const std::string id = "b" + std::to_string(i), text = bookText(i, v);
                written.write(id, text, power, [&] {
                    KeyValueStore::RecordChange change;
                    change.put = {{id, text}};
                    return bool(store.changeRecords(change));
                });
                if (v % 3 == 0) {
                    const std::string country = "\"c" + std::to_string(v) + "\"";
                    written.write("countryId", country, power, [&] { return bool(store.setText("countryId", country)); });
                }
            }
        };
        const auto cuts = cutAtEveryPoint(fixture, env.home, false, session, [](const fs::path& image, const Written& written) {
            KeyValueStore store(image / "settings.sqlite");
            ASSERT_EQ(store.opening(), KeyValueStore::Opening::opened);
            EXPECT_EQ(test::firstColumn(image / "settings.sqlite", "PRAGMA integrity_check"), "ok");
            std::map<std::string, std::string> records;
            for (const auto& [id, text] : store.records()) EXPECT_TRUE(records.emplace(id, text).second) << id << " twice";
            for (const auto& [id, texts] : written.texts) {
                if (id == "countryId") {
                    EXPECT_TRUE(written.holds(id, store.text(id))) << id << ": " << store.text(id).value_or("(none)");
                    continue;
                }
                const auto found = records.find(id);
                const auto text = found == records.end() ? std::nullopt : std::optional(found->second);
                EXPECT_TRUE(written.holds(id, text)) << id << ": " << text.value_or("(none)");
                records.erase(id);
            }
            EXPECT_TRUE(records.empty()) << records.size() << " records no session wrote";
        });
        std::cout << "[ sweep    ] power cut at " << cuts << ", in a session of writes to "
                  << (before == 0 ? "a new store" : "a store holding three books") << "\n";
    }
}

// The power is cut before each point of a replacement of a damaged library, and of the writes after
// it, with and without hard links. The next start shows every book at its last version to a returning
// user, with the change made after the replacement once it was acknowledged, and one set-aside store:
// the damaged file and its log byte for byte.
TEST(StorePowerCut, APowerCutAtAnyPointOfAReplacementLosesNoBook) {
    for (const bool refuseLinks : {false, true}) {
        SCOPED_TRACE(refuseLinks ? "links refused" : "with links");
        test::TestEnvironment env;
        const fs::path fixture = env.home / "fixture";
        const auto books = damagedStoreWithCommitsInTheLog(fixture);
        const std::string damaged = test::fileBytes(fixture / "settings.sqlite");
        const std::string log = test::fileBytes(fixture / "settings.sqlite-wal");
        const std::string added = encodeJsonText(book(99)).value_or("");
        auto session = [&](test::PowerCut& power, const fs::path& folder, Written& written) {
            KeyValueStore store(folder / "settings.sqlite", {}, power.ops(), nullptr);
            written.write("countryId", "\"de\"", power, [&] { return bool(store.setText("countryId", "\"de\"")); });
            written.write("b99", added, power, [&] {
                KeyValueStore::RecordChange change;
                change.put = {{"b99", added}};
                return bool(store.changeRecords(change));
            });
        };
        const auto cuts = cutAtEveryPoint(fixture, env.home, refuseLinks, session, [&](const fs::path& image, const Written& written) {
            {
                UserDefaultService settings(image);
                EXPECT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::setAside);
                auto library = settings.library();
                if (library.size() == books.size() + 1 && library.back().id == "b99") {
                    library.pop_back();
                } else {
                    EXPECT_FALSE(written.acknowledged.contains("b99")) << "the book added after the replacement was lost";
                }
                EXPECT_EQ(library, books);
                EXPECT_TRUE(written.holds("countryId", "\"" + settings.countryId() + "\"") || settings.countryId() == "fr")
                    << settings.countryId();
                if (written.acknowledged.contains("countryId")) {
                    EXPECT_EQ(settings.countryId(), "de");
                }
                EXPECT_FALSE(settings.isFirstOpen()) << "a returning user would see onboarding";
            }
            oneSetAside(image, damaged, log);
        });
        std::cout << "[ sweep    ] " << (refuseLinks ? "links refused: " : "with links: ") << "power cut at " << cuts << ", in a replacement\n";
    }
}

namespace {

// A session through the settings service, as the app makes one: every change made, in order, what came
// of each, and what the session told.
struct FullDiskSession {
    struct Change {
        std::string key, text;
        std::optional<StoreError> error;  // none: stored
    };
    std::vector<Change> changes;
    std::vector<StoreNoticeText> told;  // the notices that changes are held
    KeyValueStore::OpeningReport opened;
    std::optional<StoreNoticeText> notice;  // the opening's
    std::optional<std::string> end;  // what the end's last try said was not saved
    UserDefaultService::HeldUntil afterRetry = UserDefaultService::HeldUntil::nothingHeld;  // what waited before the end

    // Makes one change through `run` and waits for its write: what the writer published is its outcome.
    void change(UserDefaultService& settings, const std::string& key, const std::string& text, const std::function<void()>& run) {
        const auto failed = test::failedWrites(settings, run);
        EXPECT_LE(failed.size(), 1u);
        changes.push_back({key, text, failed.empty() ? std::nullopt : std::optional(failed[0])});
    }
    // What the next start shows: `before` with every change stored (`heldToo`: or held) laid over it.
    // The disk may keep a commit whose log it could not sync: with `filledAt` such a sync, the change
    // whose write met it may show too, though the session held it.
    std::map<std::string, std::string> shown(std::map<std::string, std::string> before, bool heldToo,
                                             const std::string& filledAt = {}) const {
        const bool indeterminate = filledAt.starts_with("sync ") && filledAt.ends_with("-wal");
        bool first = true;
        for (const auto& c : changes) {
            const bool mayHaveLanded = indeterminate && c.error && std::exchange(first, false);
            if (!c.error || (heldToo && c.error->held) || mayHaveLanded) before[c.key] = c.text;
        }
        return before;
    }
    // What is still held: the books and settings changed by a held write.
    KeyValueStore::HeldCount held() const {
        std::set<std::string> books, settings;
        for (const auto& c : changes)
            if (c.error) (c.key.starts_with("b") ? books : settings).insert(c.key);
        return {books.size(), settings.size()};
    }
};

std::string titleOf(int i, int version) { return "Book " + std::to_string(i) + ", version " + std::to_string(version); }

// Opens the settings service over `folder` through `disk`, makes the changes of `writes`, gives the disk
// room again unless `roomComes` is false, lets the held changes' retry run, and ends as the app does.
void fullDiskSession(test::TestEnvironment& env, test::PowerCut& disk, const fs::path& folder, bool roomComes, FullDiskSession& session,
                     const std::function<void(UserDefaultService&, FullDiskSession&)>& writes) {
    auto stop = std::make_shared<OpeningStop>();
    UserDefaultService settings(folder, stop, &disk.ops());
    session.opened = settings.keyValueStore().openingReport();
    session.notice = settings.openingNotice(0);
    DisposeBag bag;
    settings.changesHeldPublisher.subscribe([&](const StoreNoticeText& notice) { session.told.push_back(notice); }).disposed(bag);
    writes(settings, session);
    if (roomComes) disk.room();
    for (int i = 0; i < 2; ++i) {
        env.advance(3);
        env.drainQueues();
    }
    session.afterRetry = UserDefaultService::heldUntil(settings.keyValueStore().openingReport());
    stop->stop();
    settings.flushLibraryWrites();
    session.end = settings.writeHeldAtEnd();
    settings.keyValueStore().closeAtQuit();
}

// Runs `session` on a copy of `fixture` with the disk full from its first file-changing call on, then
// from its second, and so on until a run meets no failing call, and hands each folder it left to
// `check` with the call the disk filled at. Returns the number of points the disk filled at.
int fillAtEveryPoint(const fs::path& fixture, const fs::path& work, bool refuseLinks,
                     const std::function<void(test::PowerCut&, const fs::path& folder)>& session,
                     const std::function<void(const fs::path& folder, const std::string& filledAt)>& check) {
    const fs::path folder = work / "folder";
    const auto faults = [] { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); };
    for (int at = 1;; ++at) {
        const int before = faults();
        fs::remove_all(folder);
        fs::copy(fixture, folder);
        std::vector<std::string> calls;
        {
            test::PowerCut disk(folder, at, test::PowerCut::Kind::full, work / "image", refuseLinks);
            session(disk, folder);
            if (disk.failures() == 0) return at - 1;
            calls = disk.calls();
        }
        check(folder, calls[at - 1]);
        if (faults() > before)
            ADD_FAILURE() << "with the disk full from point " << at << ", " << calls[at - 1] << ", of " << ::testing::PrintToString(calls);
    }
}

// The books of the next start by id, each once; the titles.
std::map<std::string, std::string> titlesOnce(const std::vector<BookModel>& library) {
    std::map<std::string, std::string> titles;
    for (const auto& b : library) EXPECT_TRUE(titles.emplace(b.id, b.title).second) << b.id << " shown twice";
    return titles;
}

// What a session told was true: every change that did not land was held for a full disk, the store
// that opened only reading says the disk is full, the store's turn to holding was told once as a full
// disk, and the end counts what is still held, as lost to a full disk, only when room never came (a
// damaged file kept for the session loses its changes at the end, room or not, as its notice says).
void toldTrue(const FullDiskSession& session, bool roomComes, const fs::path& file) {
    bool held = false;
    for (const auto& c : session.changes) {
        if (!c.error) continue;
        held = true;
        EXPECT_TRUE(c.error->held && c.error->kind == StoreError::Kind::diskFull) << c.key << ": " << c.error->detail;
    }
    if (session.opened.opening == KeyValueStore::Opening::readOnly) {
        EXPECT_EQ(session.opened.readOnlyCause, StoreError::Kind::diskFull);
        const auto notice = session.notice.value_or(StoreNoticeText{}).text();
        EXPECT_TRUE(notice.starts_with("The disk is full.") || notice.find("because the disk is full") != std::string::npos) << notice;
    } else {
        EXPECT_NE(session.opened.opening, KeyValueStore::Opening::failed);
        EXPECT_EQ(session.told.size(), held ? 1u : 0u);
        for (const auto& notice : session.told) EXPECT_EQ(notice.lead, "The disk is full.");
    }
    const std::string lost = " were not saved in " + file.string() + ".";
    if (session.opened.damagedKept) {
        // Kept for the session, as its notice said: room or not, its changes end with it.
        EXPECT_EQ(session.end.value_or("(none)"),
                  held ? "the library is damaged and no new one could be made: the changes made since the start" + lost : "(none)");
        return;
    }
    if (roomComes || !held) {
        // The retry wrote what was held, before the end.
        EXPECT_EQ(session.afterRetry, UserDefaultService::HeldUntil::nothingHeld);
        EXPECT_EQ(session.end, std::nullopt);
        return;
    }
    EXPECT_EQ(session.end.value_or("(none)"), "the disk is full: " + UserDefaultService::heldChanges(session.held()) + lost);
}

// Runs `body` with room coming back and not, each with links made and refused, named for the trace.
void eachFullDiskVariant(const std::function<void(bool roomComes, bool refuseLinks, std::string variant)>& body) {
    for (const bool roomComes : {true, false}) {
        for (const bool refuseLinks : {false, true}) {
            const std::string variant = std::string(roomComes ? "room comes back" : "no room again") + (refuseLinks ? ", links refused" : ", with links");
            SCOPED_TRACE(variant);
            body(roomComes, refuseLinks, variant);
        }
    }
}

}  // namespace

// The disk fills at each file-changing call in turn (it and every one after it fail as on a full disk)
// of a session that writes books and settings to a new store or to one holding three books, with and
// without hard links; then room comes back, the retry runs and the session ends as the app does. The next start
// shows every change the session stored or held at its newest text, each book once. Where room never
// comes back, the end counts exactly the changes lost, and the next start shows every change stored
// before the disk filled.
TEST(StoreFullDisk, AFullDiskAtAnyPointOfASessionOfWritesLosesNothingItStoredOrHeld) {
    for (const bool made : {false, true}) eachFullDiskVariant([made](bool roomComes, bool refuseLinks, std::string variant) {
        variant = (made ? "a store holding three books, " : "a new store, ") + variant;
        SCOPED_TRACE(variant);
        test::TestEnvironment env;
        const fs::path fixture = env.home / "fixture";
        fs::create_directories(fixture);
        std::map<std::string, std::string> before;
        if (made) {
            UserDefaultService settings(fixture);
            ASSERT_TRUE(settings.setLibrary({book(0), book(1), book(2)}));
            ASSERT_TRUE(settings.setCountryId("fr"));
            before = {{"b0", "Book 0"}, {"b1", "Book 1"}, {"b2", "Book 2"}, {"countryId", "fr"}};
        } else {
            before["countryId"] = UserDefaultService(env.home / "other").countryId();
        }
        FullDiskSession session;
        auto run = [&](test::PowerCut& disk, const fs::path& folder) {
            session = {};
            fullDiskSession(env, disk, folder, roomComes, session, [](UserDefaultService& settings, FullDiskSession& s) {
                for (int v = 1; v <= 6; ++v) {
                    const int i = v % 4;
                    const std::string title = titleOf(i, v);
                    s.change(settings, "b" + std::to_string(i), title, [&] { settings.saveBook(std::make_shared<BookModel>(book(i, title))); });
                    if (v % 2 == 0) {
                        const std::string country = "c" + std::to_string(v);
                        s.change(settings, "countryId", country, [&] { settings.setCountryId(country); });
                    }
                }
            });
        };
        const int points = fillAtEveryPoint(fixture, env.home, refuseLinks, run, [&](const fs::path& folder, const std::string& filledAt) {
            toldTrue(session, roomComes, folder / "settings.sqlite");
            UserDefaultService next(folder);
            EXPECT_NE(next.keyValueStore().opening(), KeyValueStore::Opening::readOnly);
            auto shown = titlesOnce(next.library());
            shown["countryId"] = next.countryId();
            EXPECT_TRUE(shown == session.shown(before, roomComes) || shown == session.shown(before, roomComes, filledAt))
                << ::testing::PrintToString(shown);
        });
        EXPECT_GE(points, 10);
        std::cout << "[ sweep    ] full disk at " << points << " points, in a session of writes (" << variant << ")\n";
    });
}

// The disk fills at each file-changing call in turn of the replacement of a damaged library made at the
// start, and of the changes made after it, with and without hard links; then room comes back, the retry
// runs and the session ends as the app does. The next start shows every book once at its newest text
// to a returning user, with the changes stored or held, and one set-aside store: the damaged file and
// its log byte for byte. Where room never comes back, the end counts exactly the changes lost. A disk
// that fills while the new store is built keeps the damaged file for the session, as its notice says:
// that session's changes end with it, and the next start mends the file.
TEST(StoreFullDisk, AFullDiskAtAnyPointOfAReplacementLosesNothingItStoredOrHeld) {
    eachFullDiskVariant([](bool roomComes, bool refuseLinks, std::string variant) {
        test::TestEnvironment env;
        const fs::path fixture = env.home / "fixture";
        std::map<std::string, std::string> before = {{"countryId", "fr"}};
        for (const auto& b : damagedStoreWithCommitsInTheLog(fixture)) before[b.id] = b.title;
        const std::string damaged = test::fileBytes(fixture / "settings.sqlite");
        const std::string log = test::fileBytes(fixture / "settings.sqlite-wal");
        FullDiskSession session;
        int kept = 0;
        auto run = [&](test::PowerCut& disk, const fs::path& folder) {
            session = {};
            fullDiskSession(env, disk, folder, roomComes, session, [](UserDefaultService& settings, FullDiskSession& s) {
                s.change(settings, "countryId", "de", [&] { settings.setCountryId("de"); });
                s.change(settings, "b99", "Book 99", [&] { settings.saveBook(std::make_shared<BookModel>(book(99))); });
                s.change(settings, "b3", "Book 3, retitled", [&] {
                    settings.saveBook(std::make_shared<BookModel>(book(3, "Book 3, retitled")));
                });
            });
        };
        const int points = fillAtEveryPoint(fixture, env.home, refuseLinks, run, [&](const fs::path& folder, const std::string& filledAt) {
            toldTrue(session, roomComes, folder / "settings.sqlite");
            kept += session.opened.damagedKept ? 1 : 0;
            {
                // Moved in by the session, or by this start.
                UserDefaultService next(folder);
                const auto opening = next.keyValueStore().opening();
                EXPECT_TRUE(opening == KeyValueStore::Opening::opened || opening == KeyValueStore::Opening::setAside);
                EXPECT_FALSE(next.isFirstOpen()) << "a returning user would see onboarding";
                auto shown = titlesOnce(next.library());
                shown["countryId"] = next.countryId();
                const bool heldKept = roomComes && !session.opened.damagedKept;
                EXPECT_TRUE(shown == session.shown(before, heldKept) || shown == session.shown(before, heldKept, filledAt))
                    << ::testing::PrintToString(shown);
            }
            oneSetAside(folder, damaged, log);
        });
        EXPECT_GE(points, 10);
        std::cout << "[ sweep    ] full disk at " << points << " points, in a replacement (" << variant << "), at " << kept
                  << " of them the damaged file kept for the session\n";
    });
}
