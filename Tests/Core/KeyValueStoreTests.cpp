#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "Io/KeyValueStore.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {
unsigned mode(const fs::path& p) {
    struct stat st {};
    // `st` is zero-initialised, so a failed stat is reported and also gives mode 0.
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 0777;
}

std::string pragma(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::string out;
    // Only the first column of the first row is read; a statement that returns no row gives an
    // empty string.
    if (sqlite3_step(stmt) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}

struct TempFolder {
    fs::path path = test::makeTempFolder("vireloom-kv");
    // Removal errors go into `ec` and are ignored, so the destructor never throws.
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};
}  // namespace

TEST(KeyValueStore, FilesArePrivateAndTheJournalIsWal) {
    TempFolder temp;
    fs::path folder = temp.path / "data";  // made by the store
    ::umask(0022);
    // With umask 0022, default creation would give 0755 folders and 0644 files, so getting 0700
    // and 0600 shows that the store narrows the modes itself.
    KeyValueStore store(folder / "settings.sqlite");
    ASSERT_TRUE(store.isOpen());
    ASSERT_TRUE(store.setText("a", "1"));
    EXPECT_EQ(mode(folder), 0700u);
    // The -wal and -shm files are checked while `store` is still in scope and its connection open.
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(mode(folder / ("settings.sqlite" + std::string(suffix))), 0600u) << suffix;
    EXPECT_EQ(pragma(store.file(), "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(pragma(store.file(), "PRAGMA integrity_check"), "ok");
}

// The person's own folder keeps the mode they gave it, a folder nobody may write included.
TEST(KeyValueStore, AFolderThatExistsKeepsItsMode) {
    for (const fs::perms given : {fs::perms::all, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec}) {
        TempFolder temp;
        const fs::path folder = temp.path / "data";
        fs::create_directories(folder);
        { KeyValueStore(folder / "settings.sqlite").setText("a", "1"); }
        fs::permissions(folder, given, fs::perm_options::replace);
        { KeyValueStore store(folder / "settings.sqlite"); }
        EXPECT_EQ(fs::status(folder).permissions(), given) << std::oct << static_cast<unsigned>(given);
        // Gives the owner full access again so that TempFolder can delete the folder's contents,
        // even after a mode that allows no writes.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    }
}

TEST(KeyValueStore, TwoThreadsWritingTheirOwnKeysLoseNoWrite) {
    TempFolder temp;
    KeyValueStore store(temp.path / "settings.sqlite");
    constexpr int writes = 1000;
    auto writer = [&](const std::string& prefix) {
        for (int i = 0; i < writes; ++i) {
            EXPECT_TRUE(store.setText(prefix + std::to_string(i), std::to_string(i)));
            EXPECT_TRUE(store.setText(prefix + "last", std::to_string(i)));
        }
    };
    std::thread a(writer, "a"), b(writer, "b");
    a.join();
    b.join();
    // Each writer leaves keys prefix0 through prefix999 plus prefix"last", so 1001 keys each and
    // 2002 in total.
    EXPECT_EQ(store.keys().size(), 2u * (writes + 1));
    EXPECT_EQ(store.text("alast"), std::to_string(writes - 1));
    EXPECT_EQ(store.text("blast"), std::to_string(writes - 1));
    EXPECT_EQ(store.text("b537"), "537");
}

TEST(KeyValueStore, UpdateWritesNothingWhenTheChangeIsEmpty) {
    TempFolder temp;
    KeyValueStore store(temp.path / "settings.sqlite");
    store.setText("k", "old");
    std::optional<std::string> seen;
    EXPECT_TRUE(store.update("k", [&](const std::optional<std::string>& current) {
        seen = current;
        return KeyValueStore::Entries{};
    }));
    EXPECT_EQ(seen, "old");
    EXPECT_TRUE(store.update("k", [](auto&) { return KeyValueStore::Entries{{"k", "new"}, {"k2", "also"}}; }));
    EXPECT_EQ(store.text("k"), "new");
    EXPECT_EQ(store.text("k2"), "also");
}

TEST(KeyValueStore, AProcessKilledWhileWritingLeavesEveryKeyAtItsLastCommit) {
    TempFolder temp;
    const fs::path file = temp.path / "settings.sqlite";
    constexpr int keyCount = 8;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writes counter c under key c % 8 with a large value, then reports c once the commit returned.
        ::close(pipeFds[0]);
        KeyValueStore store(file);
        const std::string padding(64 * 1024, 'x');
        for (long c = 1;; ++c) {
            // A failed commit ends the child early; the parent then reads EOF before 300 reports
            // and its assertion fails.
            if (!store.setText("k" + std::to_string(c % keyCount), std::to_string(c) + " " + padding)) ::_exit(2);
            if (::write(pipeFds[1], &c, sizeof c) != sizeof c) ::_exit(3);
        }
    }
    ::close(pipeFds[1]);
    // Waits until the child has acknowledged at least 300 commits before killing it.
    long reported = 0;
    while (reported < 300) ASSERT_EQ(::read(pipeFds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The parent closed its write end and the child is dead, so this drains the reports already in
    // the pipe until EOF.
    for (long c; ::read(pipeFds[0], &c, sizeof c) == sizeof c;) reported = c;
    ::close(pipeFds[0]);

    // The kill may land between a commit and its report: the last commit is `reported` or the one after.
    KeyValueStore store(file);
    ASSERT_TRUE(store.isOpen());
    EXPECT_EQ(pragma(file, "PRAGMA integrity_check"), "ok");
    auto counterOf = [&](int key) {
        auto text = store.text("k" + std::to_string(key));
        // A stored value is "counter padding", and the counter is the text before the first space;
        // a missing key counts as 0.
        return text ? std::stol(text->substr(0, text->find(' '))) : 0L;
    };
    bool matches = false;
    for (long last : {reported, reported + 1}) {
        bool all = true;
        for (int key = 0; key < keyCount; ++key) {
            // The largest counter at or below `last` that is congruent to `key` mod 8. For last =
            // 301 and key 6: (301 − 6) % 8 = 7, which gives 294.
            long expected = last - ((last - key) % keyCount + keyCount) % keyCount;
            all = all && counterOf(key) == expected;
        }
        matches = matches || all;
    }
    EXPECT_TRUE(matches) << "last reported commit " << reported;
    std::cout << "[ sweep    ] 1 kill after " << reported << " acknowledged commits\n";
}
