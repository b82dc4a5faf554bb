#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <grp.h>
#include <sys/resource.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "Io/KeyValueStore.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/BookBuilder.h"
#include "Support/Core/SmallDisk.h"
#include "Support/Core/StoreFixtures.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/ProcessOutput.h"

using vireloom::test::kProcessDeadlineMs;
using vireloom::test::readUntil;
using vireloom::test::signalProcess;

namespace {
// Headless, over a fresh data folder, without launch's one-second pause.
QProcessEnvironment appEnvironment(const std::filesystem::path& home) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("VIRELOOM_HOME", QString::fromStdString(home.string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("VIRELOOM_SKIP_LAUNCH_PAUSE", "1");
    return env;
}

// SIGTERM ends the app cleanly, with exit code 0.
void terminateCleanly(QProcess& app) {
    signalProcess(app, SIGTERM);
    ASSERT_TRUE(app.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}

// Starts the app over `home` and waits until its first screen has appeared: then the event loop runs
// (and the signal handler is in place, installed before it).
void startUntilFirstScreen(QProcess& app, const std::filesystem::path& home) {
    app.setProcessEnvironment(appEnvironment(home));
    app.start(VIRELOOM_APP_PATH, {});
    ASSERT_TRUE(app.waitForStarted(kProcessDeadlineMs));
    QByteArray out;
    ASSERT_TRUE(readUntil(app, out, [](const QByteArray& o) { return o.contains("===> RootViewController did appear"); }))
        << out.toStdString() << app.readAllStandardError().toStdString();
}
}  // namespace

TEST(AppExecutable, StartsHeadlessAndQuitsCleanlyOnTerminate) {
    auto home = vireloom::test::makeTempFolder("vireloom-app");
    QProcess app;
    ASSERT_NO_FATAL_FAILURE(startUntilFirstScreen(app, home));
    ASSERT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().toStdString();
    terminateCleanly(app);
    std::filesystem::remove_all(home);
}

// The app closed while its store is still being opened and checked ends at once: the opening is stopped,
// not waited for (it would wait up to five seconds for the lock). Ending takes a few tens of
// milliseconds; the limit, half that wait, leaves a busy machine room.
TEST(AppExecutable, ClosedWhileTheStoreIsCheckedItEndsWithoutWaitingForTheLock) {
    auto home = vireloom::test::makeTempFolder("vireloom-app");
    const auto file = home / "settings.sqlite";
    { vireloom::KeyValueStore(file).setText("isFirstOpen", "false"); }
    // Another connection holds the file alone: the opening's check waits for it.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QProcess app;
    ASSERT_NO_FATAL_FAILURE(startUntilFirstScreen(app, home));
    const auto closed = std::chrono::steady_clock::now();
    signalProcess(app, SIGTERM);
    ASSERT_TRUE(app.waitForFinished(kProcessDeadlineMs));
    EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::milliseconds(2500));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    sqlite3_close(holder);
    std::filesystem::remove_all(home);
}

// A close (SIGTERM) at any moment of a start over a large library (while the store opens, while the
// library loads, while the whole store is checked) ends the process at once, and every change the app
// said it made is in the store: here the first open, which a start over a library without it writes as
// soon as the store is open. An end takes 20–310 ms here (median about 50); the limit is twenty times
// the median. An end that waits for the load or the check takes 1.3–4.1 s over this library.
TEST(AppExecutable, ClosedAtAnyMomentOfAStartOverALargeLibraryItEndsAtOnceKeepingEveryChange) {
    namespace test = vireloom::test;
    using namespace std::chrono;
    constexpr auto kEndLimit = milliseconds(1000);
    const auto home = test::makeTempFolder("vireloom-app");
    const auto file = home / "settings.sqlite";
    {
        // About 150 MB: 3,000 summarised books of 12 chapters of 4 KB, in one transaction.
        std::string text;
        while (text.size() < 4000) text += "A sentence of a chapter summary. ";
        vireloom::UserDefaultService settings(home);
        settings.setIsFirstLaunch(false);
        ASSERT_TRUE(settings.setLibrary(test::numberedBooks(3000, [&](int i) {
            return test::BookBuilder("book-" + std::to_string(i)).title("Book " + std::to_string(i)).done().chapters(12, [&](int c) {
                return test::ChapterBuilder("c" + std::to_string(c)).content(text).ideas({"An idea", "Another"}).done();
            });
        })));
    }
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const QByteArray launchPicture = "===> RootViewController did appear";
    const QByteArray homeShown = "===> HomeViewController did appear";
    const QByteArray firstOpenWritten = "EVENT TRACKING: ====> EVEN: mv_first_open";
    // The first round closes as Home appears, when the whole check begins, and measures how long the
    // store's opening and the library's load take; the others close at random within twice that.
    milliseconds loading{0};
    int changesMade = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess app;
        app.setProcessEnvironment(appEnvironment(home));
        app.start(VIRELOOM_APP_PATH, {});
        ASSERT_TRUE(app.waitForStarted(kProcessDeadlineMs));
        QByteArray out;
        ASSERT_TRUE(readUntil(app, out, [&](const QByteArray& o) { return o.contains(launchPicture); }))
            << out.toStdString() << app.readAllStandardError().toStdString();
        const auto shown = steady_clock::now();
        milliseconds at{0};
        if (round == 0) {
            ASSERT_TRUE(readUntil(app, out, [&](const QByteArray& o) { return o.contains(homeShown); })) << out.toStdString();
            at = loading = duration_cast<milliseconds>(steady_clock::now() - shown);
        } else {
            at = milliseconds(std::uniform_int_distribution<long>(0, 2 * loading.count())(random));
            readUntil(app, out, [](const QByteArray&) { return false; }, static_cast<int>(at.count()));
        }
        SCOPED_TRACE("closed " + std::to_string(at.count()) + " ms after the launch picture; Home came " +
                     std::to_string(loading.count()) + " ms after it");
        ASSERT_EQ(app.state(), QProcess::Running) << out.toStdString() << app.readAllStandardError().toStdString();
        const auto closed = steady_clock::now();
        signalProcess(app, SIGTERM);
        ASSERT_TRUE(app.waitForFinished(kProcessDeadlineMs));
        const auto took = duration_cast<milliseconds>(steady_clock::now() - closed);
        EXPECT_LT(took, kEndLimit) << "ended " << took.count() << " ms after the close";
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().toStdString();
        out += app.readAllStandardOutput();
        if (out.contains(firstOpenWritten)) {
            ++changesMade;
            EXPECT_EQ(test::firstColumn(file, "SELECT value FROM settings_values WHERE key = 'isFirstOpen'"), "false");
        }
        // The next start opens the library for the first time again.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "DELETE FROM settings_values WHERE key = 'isFirstOpen'", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    EXPECT_GT(changesMade, 0) << "no round closed after the store was open";
    std::filesystem::remove_all(home);
}

// A change held for a full disk when the app ends (here the first open, which the launch writes over a
// library without it): written when room came back since the last try, which the main loop timed every
// 3 s and which has ended with it; else the console says what was not saved.
TEST(AppExecutable, ChangesHeldOnAFullDiskAreWrittenAtTheEndOrSaidOnTheConsole) {
    namespace test = vireloom::test;
    struct Case {
        const char* name;
        bool roomAgain;
    };
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    for (const Case& c : {Case{"room came back", true}, Case{"the disk still full", false}}) {
        SCOPED_TRACE(c.name);
        const auto home = test::makeTempFolder("vireloom-app");
        const auto file = home / "settings.sqlite";
        {
            vireloom::UserDefaultService settings(home);
            settings.setIsFirstLaunch(false);
        }
        QProcess app;
        app.setProcessEnvironment(appEnvironment(home));
        // No file of the app may grow past 16 KB, less than SQLite's shared index: the store opens
        // read-only for a full disk and holds every change.
        app.setChildProcessModifier([] {
            rlimit full{};
            ::getrlimit(RLIMIT_FSIZE, &full);
            full.rlim_cur = 16 * 1024;
            if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &full) != 0) ::_exit(127);
        });
        app.start(VIRELOOM_APP_PATH, {});
        ASSERT_TRUE(app.waitForStarted(kProcessDeadlineMs));
        QByteArray out;
        ASSERT_TRUE(readUntil(app, out, [](const QByteArray& o) { return o.contains("a change is held until there is room"); }))
            << out.toStdString() << app.readAllStandardError().toStdString();
        if (c.roomAgain) {
            ASSERT_EQ(::prlimit(static_cast<pid_t>(app.processId()), RLIMIT_FSIZE, &before, nullptr), 0);
        }
        terminateCleanly(app);
        const std::string said = app.readAllStandardError().toStdString();
        const std::string notSaved = "vireloom: the disk is full: changes to ";
        if (c.roomAgain) {
            EXPECT_EQ(test::firstColumn(file, "SELECT value FROM settings_values WHERE key = 'isFirstOpen'"), "false");
            EXPECT_EQ(said.find(notSaved), std::string::npos) << said;
        } else {
            EXPECT_EQ(test::firstColumn(file, "SELECT count(*) FROM settings_values WHERE key = 'isFirstOpen'"), "0");
            EXPECT_NE(said.find(notSaved), std::string::npos) << said;
            EXPECT_NE(said.find(" were not saved in " + file.string() + "."), std::string::npos) << said;
        }
        std::filesystem::remove_all(home);
    }
}

// A newcomer's data folder on a disk with no free inode: the app cannot make its lock file there, and says
// so as the full disk it is, with the advice to free some space (not to mend a lock file). Headless, it ends
// by itself with the refusal's status, having made nothing.
TEST(AppExecutable, ANewcomersDataFolderOnADiskWithNoFreeInodeIsToldAsAFullDisk) {
    namespace test = vireloom::test;
    const test::SmallDisk small(test::makeTempFolder("vireloom-disk"), "size=4m,nr_inodes=32");
    if (!small.mounted) GTEST_SKIP() << "no small disk can be mounted here (needs root)";
    const auto home = small.at / "home";
    std::filesystem::create_directory(home);
    ASSERT_FALSE(small.takeEveryInode().empty());

    QProcess app;
    app.setProcessEnvironment(appEnvironment(home));
    app.start(VIRELOOM_APP_PATH, {});
    ASSERT_TRUE(app.waitForStarted(kProcessDeadlineMs));
    ASSERT_TRUE(app.waitForFinished(kProcessDeadlineMs)) << app.readAllStandardError().toStdString();
    const std::string said = app.readAllStandardError().toStdString();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 4) << said;
    EXPECT_NE(said.find("vireloom: the disk is full: the app cannot make its lock file in the data folder " + home.string() +
                        ", and it does not start without it. Free some space and start the app again.\n"),
              std::string::npos)
        << said;
    EXPECT_TRUE(std::filesystem::is_empty(home));
}

// With no VIRELOOM_HOME, XDG_DATA_HOME or HOME the data folder is `Vireloom` in the temporary folder,
// which any user may make first: the app keeps its data there only in this user's own private folder
// (made so when missing), never through a link; else it says it has no data folder and ends, writing
// nothing.
TEST(AppExecutable, AFallbackDataFolderInTheTemporaryFolderIsUsedOnlyWhenItIsTheUsersOwn) {
    namespace fs = std::filesystem;
    const auto tmp = vireloom::test::makeTempFolder("vireloom-tmp");
    const auto folder = tmp / "Vireloom";
    auto env = appEnvironment(tmp);
    for (const char* name : {"VIRELOOM_HOME", "XDG_DATA_HOME", "HOME"}) env.remove(name);
    env.insert("TMPDIR", QString::fromStdString(tmp.string()));
    auto entries = [&] {
        std::set<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(tmp)) found.insert(entry.path().string());
        return found;
    };
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string reason;
    };
    const Case cases[] = {
        // Only root can give a folder away.
        {"a folder of another user, open to all",
         [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::all);
             ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0) << std::strerror(errno);
         },
         folder.string() + " belongs to another user"},
        {"a link to a private folder of this user",
         [&] {
             fs::create_directory(tmp / "mine");
             fs::permissions(tmp / "mine", fs::perms::owner_all);
             fs::create_directory_symlink(tmp / "mine", folder);
         },
         folder.string() + " is a symbolic link"},
        {"a folder of this user, open to all",
         [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::all);
         },
         folder.string() + " is open to other users (mode 0777)"},
    };
    // Qt makes its runtime folder in the temporary folder when XDG_RUNTIME_DIR is not set: a refusing
    // start writes nothing there either way.
    const auto runtime = vireloom::test::makeTempFolder("vireloom-runtime");
    fs::permissions(runtime, fs::perms::owner_all);
    for (const bool runtimeDirSet : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (runtimeDirSet ? "" : ", without XDG_RUNTIME_DIR"));
            if (std::string(c.name) == "a folder of another user, open to all" && !root) continue;
            if (runtimeDirSet)
                env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
            else
                env.remove("XDG_RUNTIME_DIR");
            fs::remove_all(folder);
            c.make();
            const auto before = entries();
            QProcess app;
            app.setProcessEnvironment(env);
            app.start(VIRELOOM_APP_PATH, {});
            ASSERT_TRUE(app.waitForStarted(kProcessDeadlineMs));
            if (!app.waitForFinished(kProcessDeadlineMs)) {
                ADD_FAILURE() << "the app did not end";
                signalProcess(app, SIGKILL);
                app.waitForFinished(kProcessDeadlineMs);
                continue;
            }
            const std::string said = app.readAllStandardError().toStdString();
            EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(app.exitCode(), 4) << said;
            EXPECT_NE(said.find("vireloom: the app has no data folder: " + c.reason + ". Set VIRELOOM_HOME"), std::string::npos)
                << said;
            EXPECT_FALSE(app.readAllStandardOutput().contains("===> RootViewController did appear"));
            EXPECT_EQ(entries(), before) << "the app wrote in the temporary folder";
        }
    }

    // Missing, it is made private to this user, and the app runs there.
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    fs::remove_all(folder);
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(VIRELOOM_APP_PATH, {});
    ASSERT_TRUE(app.waitForStarted(kProcessDeadlineMs));
    QByteArray out;
    ASSERT_TRUE(readUntil(app, out, [](const QByteArray& o) { return o.contains("===> RootViewController did appear"); }))
        << out.toStdString() << app.readAllStandardError().toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    terminateCleanly(app);
    fs::remove_all(runtime);
    if (!root) GTEST_SKIP() << "a folder of another user needs root to give the folder away; the other cases ran";
}

// A data folder the person cannot write (made read-only, or another user's) and that holds no lock file
// yet: no app of theirs can write there, so none needs the lock. The app starts, with its store
// read-only, and makes no lock file.
TEST(AppExecutable, ADataFolderThatCannotBeWrittenWithoutALockFileStartsReadOnly) {
    namespace fs = std::filesystem;
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    const auto home = vireloom::test::makeTempFolder("vireloom-app");
    const auto runtime = vireloom::test::makeTempFolder("vireloom-runtime");
    fs::permissions(runtime, fs::perms::owner_all);
    {
        vireloom::UserDefaultService settings(home);
        settings.setIsFirstLaunch(false);
        settings.setIsFirstOpen(false);
    }
    // Root may write anywhere: the app then runs as an ordinary user, whose folder it is.
    if (root) {
        for (fs::path p = home.parent_path(); p != p.root_path(); p = p.parent_path())
            fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
        for (const fs::path& p : {home, runtime, home / "settings.sqlite"}) ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
    }
    fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);

    QProcess app;
    auto env = appEnvironment(home);
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QString::fromStdString((runtime / "no-bus").string()));
    app.setProcessEnvironment(env);
    if (root)
        app.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(127);
        });
    app.start(VIRELOOM_APP_PATH, {});
    ASSERT_TRUE(app.waitForStarted(kProcessDeadlineMs));
    QByteArray out;
    ASSERT_TRUE(readUntil(app, out, [](const QByteArray& o) { return o.contains("===> RootViewController did appear"); }))
        << out.toStdString() << app.readAllStandardError().toStdString();
    ASSERT_EQ(app.state(), QProcess::Running);
    terminateCleanly(app);
    const std::string said = app.readAllStandardError().toStdString();
    EXPECT_NE(said.find("the data folder " + home.string() + " cannot be written: the app opens it read-only."),
              std::string::npos)
        << said;
    EXPECT_FALSE(fs::exists(home / ".vireloom.lock"));
    fs::permissions(home, fs::perms::owner_all);
    fs::remove_all(home);
    fs::remove_all(runtime);
}

// A library read from a private copy (its files another user's, a commit in its log): the copy is
// removed when the app quits, though the app never destroys its store.
TEST(AppExecutable, APrivateCopyOfALibraryThatCannotBeReadInPlaceIsRemovedAtQuit) {
    namespace fs = std::filesystem;
    constexpr uid_t kNobody = 65534;
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the library to another user";
    const auto home = vireloom::test::makeTempFolder("vireloom-app");
    const auto runtime = vireloom::test::makeTempFolder("vireloom-runtime");
    const auto cache = vireloom::test::makeTempFolder("vireloom-cache");
    {
        vireloom::UserDefaultService settings(home);
        settings.setIsFirstLaunch(false);
        settings.setIsFirstOpen(false);
    }
    const auto file = home / "settings.sqlite";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string commit = "PRAGMA wal_autocheckpoint=0; INSERT OR REPLACE INTO settings_values VALUES ('" +
                               vireloom::UserDefaultService::rawValue(vireloom::UserDefaultService::Key::isFirstOpen) + "', 'false')";
    ASSERT_EQ(sqlite3_exec(db, commit.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    fs::remove(file.string() + "-shm");
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
    for (fs::path p = home.parent_path(); p != p.root_path(); p = p.parent_path())
        fs::permissions(p, fs::perms::others_exec, fs::perm_options::add);
    for (const fs::path& p : {runtime, cache}) ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
    for (const auto& entry : fs::directory_iterator(home))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);
    fs::permissions(home, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec,
                    fs::perm_options::replace);

    QProcess app;
    auto env = appEnvironment(home);
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    env.insert("XDG_CACHE_HOME", QString::fromStdString(cache.string()));
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QString::fromStdString((runtime / "no-bus").string()));
    app.setProcessEnvironment(env);
    app.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(127);
    });
    app.start(VIRELOOM_APP_PATH, {});
    ASSERT_TRUE(app.waitForStarted(kProcessDeadlineMs));
    QByteArray out;
    ASSERT_TRUE(readUntil(app, out, [](const QByteArray& o) { return o.contains("opened read-only from a private copy"); }))
        << out.toStdString() << app.readAllStandardError().toStdString();
    auto files = [&] {
        std::size_t n = 0;
        std::error_code ec;
        for (const fs::path& folder : {runtime, cache})
            for (fs::recursive_directory_iterator it(folder / "vireloom", ec), end; !ec && it != end; it.increment(ec))
                n += it->is_regular_file() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(files(), 2u) << "the copy of the file and its log";
    terminateCleanly(app);
    EXPECT_EQ(files(), 0u) << "the private copy is left behind";
    fs::remove_all(home);
    fs::remove_all(runtime);
    fs::remove_all(cache);
}

#ifdef VIRELOOM_DEVBACKEND_PATH
// The run command's setup: the local backend's executable, and the app pointed at it.
TEST(AppExecutable, FirstLaunchOverTheLocalBackendShowsTheOnboardingTheServedConfigurationNames) {
    QProcess backend;
    backend.start(VIRELOOM_DEVBACKEND_PATH, {"--port", "0"});
    ASSERT_TRUE(backend.waitForStarted(kProcessDeadlineMs));
    QByteArray backendOut;
    ASSERT_TRUE(readUntil(backend, backendOut, [](const QByteArray& o) { return o.contains('\n'); }));
    const QString base = QString::fromUtf8(backendOut).trimmed();
    ASSERT_TRUE(base.startsWith("http://127.0.0.1:")) << base.toStdString();

    auto home = vireloom::test::makeTempFolder("vireloom-app");
    QProcess app;
    auto env = appEnvironment(home);
    env.insert("VIRELOOM_API_BASE_URL", base);
    env.insert("VIRELOOM_SPEECH_BASE_URL", base);
    env.insert("VIRELOOM_REMOTE_CONFIG_URL", base + "/remote-config");
    env.remove("VIRELOOM_REMOTE_CONFIG_FILE");
    app.setProcessEnvironment(env);
    app.start(VIRELOOM_APP_PATH, {"vireloom://home"});
    ASSERT_TRUE(app.waitForStarted(kProcessDeadlineMs));

    const QByteArray appeared = "===> OnboardingV1ViewController did appear";
    QByteArray out;
    const bool seen = readUntil(app, out, [&](const QByteArray& o) { return o.contains(appeared); });
    EXPECT_TRUE(seen) << out.toStdString() << app.readAllStandardError().toStdString();
    // The document came over HTTP from this backend: its own speech endpoint is in it.
    const auto fetched = out.indexOf("RC FETCH\n");
    const auto endpoint = out.indexOf(("RC API CONFIG 1: {\"text2speech\":\"" + base + "/v1/predictions").toUtf8());
    EXPECT_GE(fetched, 0);
    EXPECT_GT(endpoint, fetched);
    EXPECT_GT(out.indexOf(appeared), endpoint);
    EXPECT_LT(out.indexOf("===> RootViewController did appear"), fetched);

    terminateCleanly(app);
    signalProcess(backend, SIGTERM);
    EXPECT_TRUE(backend.waitForFinished(kProcessDeadlineMs));
    std::filesystem::remove_all(home);
}
#endif
