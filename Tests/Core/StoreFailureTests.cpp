#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "Io/KeyValueStore.h"
#include "Io/StoreFileOps.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/FileBytes.h"
#include "Support/Core/FileFaults.h"
#include "Support/Core/FullDisk.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Core/WriterProcess.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

BookModel bookWith(const std::string& id, std::size_t introBytes) {
    return test::BookBuilder(id)
        .title("Book " + id)
        .introduction(std::string(introBytes, 'x'))
        .chapter(test::ChapterBuilder("c0").title("Chapter"));
}

// A library whose last commits are still in the log beside it (as a crash leaves it), with no shared
// index: three books stored, then a fourth and a changed title in the log. Returns the books as committed.
std::vector<BookModel> storeWithCommitsInTheLog(const fs::path& folder) {
    std::vector<BookModel> books = {bookWith("a", 10), bookWith("b", 10), bookWith("c", 10)};
    {
        UserDefaultService settings(folder);
        EXPECT_TRUE(settings.setLibrary(books));
        EXPECT_TRUE(settings.setIsFirstOpen(false));
    }
    const fs::path file = folder / "settings.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0", nullptr, nullptr, nullptr);
    books.push_back(bookWith("d", 10));
    books[0].title = "Book a, retitled";
    for (const auto& book : {books[3], books[0]}) EXPECT_TRUE(test::putBookRow(db, book));
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    fs::remove(file.string() + "-shm");
    EXPECT_GT(fs::file_size(file.string() + "-wal"), 0u);
    return books;
}

// A library with commits in its log that this thread can read but SQLite cannot read in place (files
// and folder root's, 0644 and 0755, or the person's own with no write bit, 0444 and 0555; no log
// index), and the person's own runtime and cache folders (XDG_RUNTIME_DIR, XDG_CACHE_HOME) where a
// private copy of it may go. This thread works as an ordinary user while it lives.
struct ReadOnlyLibrary {
    fs::path folder, runtime, cache;
    std::vector<BookModel> books;
    std::string runtimeBefore, cacheBefore;
    std::optional<test::OrdinaryUser> user;

    explicit ReadOnlyLibrary(const fs::path& home, bool owned = false)
        : folder(home / "data"), runtime(home / "runtime"), cache(home / "cache"), books(storeWithCommitsInTheLog(folder)) {
        using P = fs::perms;
        const P read = P::owner_read | P::group_read | P::others_read;
        for (const auto& entry : fs::directory_iterator(folder)) {
            fs::permissions(entry.path(), owned ? read : read | P::owner_write, fs::perm_options::replace);
            if (owned) {
                EXPECT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
            }
        }
        fs::permissions(folder, read | P::owner_exec | P::group_exec | P::others_exec | (owned ? P::none : P::owner_write),
                        fs::perm_options::replace);
        if (owned) {
            EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        }
        for (const auto& own : {runtime, cache}) {
            fs::create_directories(own);
            EXPECT_EQ(::chown(own.c_str(), 65534, 65534), 0);
        }
        runtimeBefore = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        cacheBefore = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        user.emplace();
    }
    ~ReadOnlyLibrary() {
        user.reset();
        ::setenv("XDG_RUNTIME_DIR", runtimeBefore.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", cacheBefore.c_str(), 1);
    }
    fs::path file() const { return folder / "settings.sqlite"; }
    // The private copy folders ("store-...") in the app's folder under `under`.
    static std::vector<fs::path> copies(const fs::path& under) {
        std::vector<fs::path> found;
        std::error_code ec;
        for (fs::directory_iterator it(under / "vireloom", ec), end; !ec && it != end; it.increment(ec)) found.push_back(it->path());
        return found;
    }
    // The files (not folders) anywhere under `under`.
    static std::size_t files(const fs::path& under) {
        std::size_t n = 0;
        for (const auto& entry : fs::recursive_directory_iterator(under)) n += entry.is_regular_file() ? 1 : 0;
        return n;
    }
};

// Every record's id in stored order.
std::vector<std::string> recordIds(const KeyValueStore& store) {
    std::vector<std::string> ids;
    for (const auto& [id, text] : store.records()) ids.push_back(id);
    return ids;
}

}  // namespace

// A disk that fills up while the app runs: the write that meets it and every change after it, books and
// settings alike, hold (shown, and read back) and are told once; once there is room they reach the file
// in the order made, with no further change to carry them.
TEST(StoreFailure, ChangesMadeOnAFullDiskAreHeldAndStoredInOrderOnceThereIsRoomWithNoFurtherChange) {
    test::TestEnvironment env;
    test::FullDisk::install();
    ASSERT_TRUE(test::startStoresWithRemoteConfig(env));
    auto& settings = UserDefaultService::shared();
    auto& store = ModelManagerImpl::shared();
    store.addBookToLibrary(bookWith("kept", 100));
    settings.flushLibraryWrites();
    const fs::path file = env.home / "settings.sqlite";

    auto full = std::make_unique<test::FullDisk>();
    test::ConsoleCapture console;
    std::mutex publishedMutex;  // published on the writer's thread
    std::vector<StoreError> published;
    std::vector<StoreNoticeText> told;
    std::vector<std::string> failedBooks;
    DisposeBag bag;
    settings.writeFailedPublisher
        .subscribe([&](const StoreError& e) {
            std::lock_guard lock(publishedMutex);
            published.push_back(e);
        })
        .disposed(bag);
    settings.changesHeldPublisher
        .subscribe([&](const StoreNoticeText& notice) {
            std::lock_guard lock(publishedMutex);
            told.push_back(notice);
        })
        .disposed(bag);
    store.bookWriteFailedPublisher.subscribe([&](const auto& f) { failedBooks.push_back(f.bookId); }).disposed(bag);

    // A new book, onboarding finished, a larger text and another book, each made while the disk is full.
    std::vector<StoreResult> results;
    const auto noted = [&](const StoreResult& r) { results.push_back(r); };
    store.addBookToLibrary(bookWith("b0", 100), noted);
    EXPECT_TRUE(settings.setIsFirstLaunch(false));
    auto option = settings.readOption();
    option.textSize = 22;
    EXPECT_TRUE(settings.setReadOption(option));
    store.addBookToLibrary(bookWith("b1", 100), noted);
    ASSERT_TRUE(env.runUntil([&] { return results.size() == 2; }));
    for (const auto& result : results) {
        EXPECT_TRUE(result.holds());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error()->kind, StoreError::Kind::diskFull);
    }
    EXPECT_TRUE(failedBooks.empty());
    EXPECT_EQ(store.libraryPublisher.value().size(), 3u) << "a held book stays";
    EXPECT_FALSE(settings.isFirstLaunch());
    EXPECT_EQ(settings.readOption().textSize, 22);
    settings.flushLibraryWrites();
    {
        std::lock_guard lock(publishedMutex);
        ASSERT_EQ(published.size(), 4u);
        for (const auto& error : published) EXPECT_TRUE(error.held && error.kind == StoreError::Kind::diskFull);
        ASSERT_EQ(told.size(), 1u) << "told once, as the store began to hold";
        EXPECT_EQ(told[0].lead, "The disk is full.");
        EXPECT_NE(told[0].detail.find("The app keeps the changes you make and saves them once there is room."), std::string::npos) << told[0].detail;
    }

    // Still full a while on: the tries find no room, nothing reaches the file and nothing is told again.
    for (int i = 0; i < 4; ++i) {
        env.advance(3);
        env.drainQueues();
    }
    EXPECT_EQ(test::firstColumn(file, "SELECT count(*) FROM books"), "1");
    EXPECT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::readOnly);
    // Room again; a book saved right after it waits its turn behind the changes held.
    full.reset();
    store.addBookToLibrary(bookWith("b2", 100));
    settings.flushLibraryWrites();
    EXPECT_EQ(test::firstColumn(file, "SELECT count(*) FROM books"), "1");
    env.advance(3);
    env.drainQueues();
    EXPECT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::opened) << console.text();
    {
        std::lock_guard lock(publishedMutex);
        EXPECT_EQ(published.size(), 5u);
        EXPECT_EQ(told.size(), 1u);
    }

    // The next start reads every change, in the order made.
    UserDefaultService reopened(env.home);
    std::vector<std::string> ids;
    for (const auto& book : reopened.library()) ids.push_back(book.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"kept", "b0", "b1", "b2"}));
    EXPECT_FALSE(reopened.isFirstLaunch()) << "onboarding again";
    EXPECT_EQ(reopened.readOption().textSize, 22);
}

TEST(StoreFailure, AStoreThatCanBeReadButNotWrittenOpensReadOnlyAndEveryWriteSaysSo) {
    test::TestEnvironment env;
    const fs::path folder = env.home / "readonly";
    const fs::path file = folder / "settings.sqlite";
    {
        UserDefaultService settings(folder);
        ASSERT_TRUE(settings.setCountryId("fr"));
        ASSERT_TRUE(settings.setLibrary({bookWith("a", 10), bookWith("b", 10)}));
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    test::UnwritableFolder unwritable(folder);  // and this thread writes as an ordinary user would

    test::ConsoleCapture console;
    UserDefaultService settings(folder);
    ASSERT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::readOnly) << console.text();
    EXPECT_EQ(settings.countryId(), "fr");
    EXPECT_EQ(settings.library().size(), 2u);
    // The change holds at once; its write fails on the writer.
    const auto published = test::failedWrites(settings, [&] { EXPECT_TRUE(settings.setCountryId("de")); });
    ASSERT_EQ(published.size(), 1u);
    const StoreResult result = published.front();
    EXPECT_EQ(result.error()->kind, StoreError::Kind::readOnly);
    const auto notice = settings.openingNotice(0);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->lead, "Your library can only be read.");
    EXPECT_NE(notice->detail.find("Changes you make will not be saved."), std::string::npos) << notice->detail;
    EXPECT_NE(notice->detail.find("Check that you may write to " + folder.string() + "."), std::string::npos) << notice->detail;

    // What could not be stored holds for the session, books included, and is gone after it.
    EXPECT_TRUE(result.error()->held);
    EXPECT_EQ(settings.countryId(), "de");
    ASSERT_FALSE(settings.setLibrary({bookWith("c", 10)}));
    std::optional<StoreResult> removed;
    settings.removeBook("c", [&](const StoreResult& r) { removed = r; });
    settings.saveBook(std::make_shared<const BookModel>(bookWith("d", 10)));
    settings.saveBook(std::make_shared<const BookModel>(bookWith("e", 10)));
    settings.flushLibraryWrites();
    ASSERT_TRUE(removed);
    EXPECT_TRUE(removed->holds());
    std::vector<std::string> ids;
    for (const auto& book : settings.library()) ids.push_back(book.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"d", "e"}));
    UserDefaultService fresh(folder);
    EXPECT_EQ(fresh.countryId(), "fr");
    EXPECT_EQ(fresh.library().size(), 2u);
}

TEST(StoreFailure, TheOpeningNoticeSaysWhatBecameOfTheStoreAndCountsBooksSetAside) {
    test::TestEnvironment env;
    fs::create_directories(env.home);
    std::ofstream(env.home / "settings.sqlite") << "not a database" << std::string(5000, 'x');
    UserDefaultService settings(env.home);
    const auto kept = (env.home / "settings.damaged-1700000000.sqlite").string();
    const std::string lead = "Your library could not be read.";
    const std::string newOne = "The app started with a new, empty one. The damaged file was kept as " + kept + ".";
    EXPECT_EQ(settings.openingNotice(0), (StoreNoticeText{lead, newOne, kept}));
    EXPECT_EQ(settings.openingNotice(2),
              (StoreNoticeText{lead, newOne + " 2 books in your library could not be read and were set aside.", kept}));

    UserDefaultService intact(env.home / "intact");
    EXPECT_EQ(intact.openingNotice(0), std::nullopt);
    EXPECT_EQ(intact.openingNotice(1), (StoreNoticeText{"Some books could not be read.",
                                                         "1 book in your library could not be read and was set aside.", ""}));

    // A data folder that is a file: no store at all, and every write says so.
    std::ofstream(env.home / "not-a-folder") << "x";
    UserDefaultService none(env.home / "not-a-folder");
    EXPECT_EQ(none.keyValueStore().opening(), KeyValueStore::Opening::failed);
    EXPECT_EQ(none.openingNotice(0), (StoreNoticeText{"Your library could not be opened.",
                                                       "Changes you make will not be saved. Check " +
                                                           (env.home / "not-a-folder").string() + ".",
                                                       ""}));
    const auto published = test::failedWrites(none, [&] { EXPECT_TRUE(none.setCountryId("fr")); });
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published.front().kind, StoreError::Kind::noStore);
}

// A store that can be read opens read-only with every committed book, the log's included, and is left
// byte for byte as it was: in a folder the person cannot write (root's, 0755), and on a disk full at start.
TEST(StoreFailure, AStoreWithCommitsInItsLogOpensReadOnlyWithEveryBookWhereNothingCanBeWritten) {
    struct Case {
        const char* name;
        std::function<std::function<void()>(const fs::path& folder)> arrange;  // -> what undoes it
        StoreError::Kind cause;
    };
    const std::vector<Case> cases = {
        {"a folder owned by root (0755) holding the person's store",
         [](const fs::path& folder) -> std::function<void()> {
             for (const auto& entry : fs::directory_iterator(folder)) EXPECT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
             fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec,
                             fs::perm_options::replace);
             auto user = std::make_shared<test::OrdinaryUser>();
             return [user]() mutable { user.reset(); };
         },
         StoreError::Kind::readOnly},
        {"a folder its owner made read-only (0555), the log's index still beside the store",
         [](const fs::path& folder) -> std::function<void()> {
             sqlite3* reader = nullptr;  // leaves the -shm behind
             sqlite3_open_v2((folder / "settings.sqlite").c_str(), &reader, SQLITE_OPEN_READONLY, nullptr);
             sqlite3_exec(reader, "SELECT count(*) FROM books", nullptr, nullptr, nullptr);
             sqlite3_db_config(reader, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
             sqlite3_close(reader);
             EXPECT_TRUE(fs::exists(folder / "settings.sqlite-shm"));
             for (const auto& entry : fs::directory_iterator(folder)) EXPECT_EQ(::chown(entry.path().c_str(), 65534, 65534), 0);
             EXPECT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                             fs::perm_options::replace);
             auto user = std::make_shared<test::OrdinaryUser>();
             return [user, folder]() mutable {
                 user.reset();
                 fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
             };
         },
         StoreError::Kind::readOnly},
        {"files and folder root's (0644, 0755), the log's index not made: read from a private copy",
         [](const fs::path& folder) -> std::function<void()> {
             for (const auto& entry : fs::directory_iterator(folder))
                 fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                                 fs::perm_options::replace);
             fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec,
                             fs::perm_options::replace);
             // The person's own runtime folder, where the copy goes.
             const fs::path runtime = folder.parent_path() / "runtime";
             fs::create_directories(runtime);
             EXPECT_EQ(::chown(runtime.c_str(), 65534, 65534), 0);
             const std::string before = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
             ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
             auto user = std::make_shared<test::OrdinaryUser>();
             return [user, before, runtime]() mutable {
                 user.reset();
                 ::setenv("XDG_RUNTIME_DIR", before.c_str(), 1);
                 std::size_t left = 0;
                 for (const auto& entry : fs::recursive_directory_iterator(runtime)) left += entry.is_regular_file() ? 1 : 0;
                 EXPECT_EQ(left, 0u) << "the private copy is left behind";
             };
         },
         StoreError::Kind::readOnly},
        {"a disk full at start",
         [](const fs::path&) -> std::function<void()> {
             auto full = std::make_shared<test::FileSizeLimit>(4096);
             return [full]() mutable { full.reset(); };
         },
         StoreError::Kind::diskFull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        const fs::path folder = env.home / "data";
        const auto books = storeWithCommitsInTheLog(folder);
        const std::string file = (folder / "settings.sqlite").string();
        const std::string bytes = test::fileBytes(file), log = test::fileBytes(file + "-wal");
        auto undo = c.arrange(folder);
        const bool indexBefore = fs::exists(file + "-shm");
        test::ConsoleCapture console;
        {
            UserDefaultService settings(folder);
            ASSERT_EQ(settings.keyValueStore().opening(), KeyValueStore::Opening::readOnly) << console.text();
            EXPECT_EQ(settings.keyValueStore().readOnlyCause(), c.cause);
            EXPECT_EQ(settings.library(), books);
            EXPECT_FALSE(settings.isFirstOpen());
            const auto failed = test::failedWrites(settings, [&] { settings.setCountryId("fr"); });
            EXPECT_TRUE(failed.size() == 1 && failed.front().held);
        }
        undo();
        EXPECT_TRUE(test::fileBytes(file) == bytes && test::fileBytes(file + "-wal") == log) << "the store was changed";
        EXPECT_EQ(fs::exists(file + "-shm"), indexBefore) << "an index was left beside the store";
    }
}

// A private copy goes to the runtime folder; where that has no room, to the cache folder; where neither
// has, SQLite's reading of the file and its log is held in memory. Every book opens each way, and no
// copy stays once the store is closed. A library its owner may only read is copied as well: the copy is
// theirs to write, as SQLite needs.
TEST(StoreFailure, AStoreReadFromAPrivateCopyOpensEveryBookWhereTheRuntimeFolderHasNoRoom) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the library to another user";
    // Copies into the folders named fail as on a full disk.
    struct NoRoom : StoreFileOps {
        std::vector<fs::path> full;
        bool copy(const fs::path& from, const fs::path& to) override {
            for (const auto& folder : full)
                if (to.string().starts_with(folder.string())) {
                    errno = ENOSPC;
                    return false;
                }
            return StoreFileOps::copy(from, to);
        }
    };
    enum class Where { runtime, cache, memory };
    struct Case {
        const char* name;
        bool runtimeFull, cacheFull, sizeLimit;
        Where where;
        bool owned = false;  // the person's own library, with no write bit
    };
    const Case cases[] = {
        {"room in the runtime folder", false, false, false, Where::runtime},
        {"the runtime folder full", true, false, false, Where::cache},
        {"both folders full", true, true, false, Where::memory},
        {"no file may grow past 4 KiB", false, false, true, Where::memory},
        {"the person's own library, files 0444 in a folder 0555", false, false, false, Where::runtime, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        ReadOnlyLibrary library(env.home, c.owned);
        NoRoom ops;
        if (c.runtimeFull) ops.full.push_back(library.runtime);
        if (c.cacheFull) ops.full.push_back(library.cache);
        std::optional<test::FileSizeLimit> limit;
        if (c.sizeLimit) limit.emplace(4096);
        test::ConsoleCapture console;
        {
            KeyValueStore store(library.file(), {}, ops, nullptr);
            ASSERT_EQ(store.opening(), KeyValueStore::Opening::readOnly) << console.text();
            EXPECT_EQ(recordIds(store), (std::vector<std::string>{"a", "b", "c", "d"}));
            EXPECT_NE(store.records().front().second.find("Book a, retitled"), std::string::npos) << "the log's commit is missing";
            EXPECT_EQ(store.text(UserDefaultService::rawValue(UserDefaultService::Key::isFirstOpen)), "false");
            EXPECT_EQ(ReadOnlyLibrary::copies(library.runtime).size(), c.where == Where::runtime ? 1u : 0u);
            EXPECT_EQ(ReadOnlyLibrary::copies(library.cache).size(), c.where == Where::cache ? 1u : 0u);
            EXPECT_EQ(ReadOnlyLibrary::files(library.runtime) + ReadOnlyLibrary::files(library.cache), c.where == Where::memory ? 0u : 2u);
        }
        EXPECT_EQ(ReadOnlyLibrary::files(library.runtime) + ReadOnlyLibrary::files(library.cache), 0u) << "a copy is left behind";
    }
}

// Opens the library the parent arranged (ReadOnlyLibrary) from a private copy, says how many records it
// read, and waits to be killed.
TEST(StoreFailureChild, DISABLED_ReadsALibraryFromAPrivateCopy) {
    const char* folder = std::getenv("VIRELOOM_CHILD_FOLDER");
    if (!folder) GTEST_SKIP();
    FILE* out = ::fdopen(std::atoi(std::getenv("VIRELOOM_CHILD_FD")), "w");
    test::OrdinaryUser user;
    KeyValueStore store(fs::path(folder) / "settings.sqlite");
    std::fprintf(out, "%zu\n", store.records().size());
    std::fflush(out);
    for (;;) ::pause();
}

// A private copy stays only while the process that made it runs: one a killed process left is removed
// at the next opening, one a running process reads is kept, whichever folder it is in. A copy whose
// folder is locked is kept too (its process may run where its number means nothing here), and one
// named for a running process.
TEST(StoreFailure, APrivateCopyLeftByAProcessThatNoLongerRunsIsRemovedAtTheNextOpening) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the library to another user";
    test::TestEnvironment env;
    ReadOnlyLibrary library(env.home);
    test::WriterProcess killed("StoreFailureChild.DISABLED_ReadsALibraryFromAPrivateCopy", library.folder);
    test::WriterProcess running("StoreFailureChild.DISABLED_ReadsALibraryFromAPrivateCopy", library.folder);
    ASSERT_EQ(killed.next(), "4\n");
    ASSERT_EQ(running.next(), "4\n");
    const auto children = ReadOnlyLibrary::copies(library.runtime);
    ASSERT_EQ(children.size(), 2u);
    killed.kill();
    // Left in the cache folder by a process long gone (the name earlier versions gave), or locked by
    // a process this one cannot see, or named for one that runs (the first process) before its lock.
    const fs::path gone = library.cache / "vireloom" / "store-999999999-1", locked = library.cache / "vireloom" / "store-999999998-1";
    std::ifstream initStat("/proc/1/stat");
    std::string initLine;
    std::getline(initStat, initLine);
    std::istringstream fields(initLine.substr(initLine.rfind(')') + 1));
    std::string initStart;
    for (int n = 3; n <= 22; ++n) fields >> initStart;
    const fs::path named = library.cache / "vireloom" / ("store-1-" + initStart);
    for (const auto& made : {gone, locked, named}) {
        fs::create_directories(made);
        std::ofstream(made / "settings.sqlite") << "x";
    }
    const int lock = ::open(locked.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    {
        KeyValueStore store(library.file());
        EXPECT_EQ(store.records().size(), 4u);
        std::vector<fs::path> left = ReadOnlyLibrary::copies(library.runtime);
        EXPECT_EQ(left.size(), 2u);
        EXPECT_EQ(std::count(left.begin(), left.end(), children[0]) + std::count(left.begin(), left.end(), children[1]), 1)
            << "the killed process's copy is left, or the running one's removed";
        EXPECT_FALSE(fs::exists(gone));
        EXPECT_TRUE(fs::exists(locked) && fs::exists(named));
    }
    ::close(lock);
    running.kill();
    { KeyValueStore again(library.file()); }
    EXPECT_TRUE(ReadOnlyLibrary::copies(library.runtime).empty());
    EXPECT_EQ(ReadOnlyLibrary::copies(library.cache), std::vector<fs::path>{named});
}
