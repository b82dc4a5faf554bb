#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QAbstractButton>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Desktop/SingleInstance.h"
#include "Desktop/StartRefusal.h"
#include "Io/DataFolderLock.h"
#include "Io/ProcessStart.h"
#include "Support/Core/FileBytes.h"
#include "Support/Core/SmallDisk.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/PrivateBus.h"
#include "Support/Ui/ProcessOutput.h"
#include "Support/Ui/VirtualDesktop.h"

using namespace vireloom;
using test::kProcessDeadlineMs;

namespace {

// The app executable over `home` and on the bus at `busAddress`: headless, or on `desktop`, where its
// windows can be seen.
struct App {
    QProcess process;
    QByteArray out;

    App(const std::filesystem::path& home, const QString& busAddress, const QStringList& arguments,
        const test::VirtualDesktop* desktop = nullptr) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("VIRELOOM_HOME", QString::fromStdString(home.string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VIRELOOM_SKIP_LAUNCH_PAUSE", "1");
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        if (desktop) env = desktop->appEnvironment(env);
        process.setProcessEnvironment(env);
        process.start(VIRELOOM_APP_PATH, arguments);
        process.waitForStarted(kProcessDeadlineMs);
    }
    ~App() {
        if (process.state() == QProcess::NotRunning) return;
        test::signalProcess(process, SIGTERM);
        process.waitForFinished(kProcessDeadlineMs);
    }
    // Reads standard output until it holds `text`, the process ends or the deadline passes.
    bool printed(const QByteArray& text) {
        return test::readUntil(process, out, [&](const QByteArray& o) { return o.contains(text); });
    }
    std::string log() { return out.toStdString() + process.readAllStandardError().toStdString(); }
};

const QByteArray kRootAppeared = "===> RootViewController did appear";

// Reads `app`'s error output until it holds `text`, the process ends or the deadline passes.
bool saidOnErrorOutput(App& app, const QByteArray& text, QByteArray& said) {
    app.process.setReadChannel(QProcess::StandardError);
    said += app.process.readAllStandardError();
    while (!said.contains(text) && app.process.state() != QProcess::NotRunning &&
           app.process.waitForReadyRead(kProcessDeadlineMs))
        said += app.process.readAllStandardError();
    said += app.process.readAllStandardError();
    app.process.setReadChannel(QProcess::StandardOutput);
    return said.contains(text);
}

// Whether another process holds the data folder `home` (this one does not).
bool lockedByAnother(const std::filesystem::path& home) {
    DataFolderLock probe(home);
    return probe.takenByAnother();
}

// True when the process is stopped by a signal, as /proc/<pid>/stat says (the state follows the name).
// True once every thread of the process has stopped: a stop reaches each thread in turn, and one still
// running (a worker finishing a write) may change a file after the first has stopped.
bool processStopped(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    bool any = false;
    for (std::filesystem::directory_iterator it(tasks, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string stat = test::fileBytes(it->path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'T') return false;
        any = true;
    }
    return any && !ec;
}

// Every plain file under `home`: its bytes and when it was last written.
using Files = std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>>;
Files filesOf(const std::filesystem::path& home) {
    Files files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.is_regular_file()) files[entry.path().string()] = {test::fileBytes(entry.path()), entry.last_write_time()};
    return files;
}

// How a start over `home` on the bus at `busAddress` (by default none: it cannot hand over) ended, how
// long it took, and every file it wrote, made or removed there. The app `first` keeps writing on its own
// (its settings and caches), so it is held still while that start runs: every change seen then is the
// later start's. A stopped process keeps its lock.
struct LaterStart {
    bool ended = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    double seconds = 0;  // until it ended or showed its refusal's window
    std::string said;
    std::string window;  // the words of the refusal's window, when it showed one
    std::vector<std::string> touched;
};

const QByteArray kRefusalWindow = "===> Start refused in a window: ";

// Waits for `later` to end; a refusal's window is closed as a logout would close it (SIGTERM), once it has
// shown, and its words are kept in `result` (none: the start ended by itself).
void awaitRefusal(App& later, LaterStart& result, const QElapsedTimer& clock) {
    const auto shown = [](const QByteArray& out) {
        const auto at = out.indexOf(kRefusalWindow);
        return at >= 0 && out.indexOf('\n', at) >= 0;
    };
    if (test::readUntil(later.process, later.out, shown)) {
        result.seconds = static_cast<double>(clock.elapsed()) / 1000;
        const auto line = later.out.mid(later.out.indexOf(kRefusalWindow) + kRefusalWindow.size());
        result.window = line.left(line.indexOf('\n')).toStdString();
        test::signalProcess(later.process, SIGTERM);
    }
    // One that ended already is not waited for (waitForFinished answers false for it).
    result.ended = later.process.state() == QProcess::NotRunning || later.process.waitForFinished(kProcessDeadlineMs);
    if (result.window.empty()) result.seconds = static_cast<double>(clock.elapsed()) / 1000;
    result.exitStatus = later.process.exitStatus();
    result.exitCode = later.process.exitCode();
    result.said = later.log();
}

// Every file under `home` written, made or removed between `before` and `after`.
std::vector<std::string> touchedBetween(const Files& before, const Files& after) {
    std::vector<std::string> touched;
    for (const auto& [path, file] : after) {
        const auto was = before.find(path);
        if (was == before.end() || was->second != file) touched.push_back(path);
    }
    for (const auto& [path, file] : before)
        if (!after.contains(path)) touched.push_back(path + " (removed)");
    return touched;
}
LaterStart startWhileHeldStill(App& first, const std::filesystem::path& home, QString busAddress = {}) {
    LaterStart result;
    const auto firstPid = static_cast<pid_t>(first.process.processId());
    if (::kill(firstPid, SIGSTOP) != 0 || !QTest::qWaitFor([&] { return processStopped(firstPid); }, kProcessDeadlineMs)) {
        ::kill(firstPid, SIGCONT);
        result.said = "the first app could not be stopped";
        return result;
    }
    const auto before = filesOf(home);
    if (busAddress.isEmpty()) busAddress = "unix:path=" + QString::fromStdString((home / "no-bus").string());
    QElapsedTimer clock;
    clock.start();
    App later(home, busAddress, {"vireloom://home"});
    awaitRefusal(later, result, clock);
    const auto after = filesOf(home);
    ::kill(firstPid, SIGCONT);
    result.touched = touchedBetween(before, after);
    return result;
}

// The app over `home` on the bus at `busAddress`, held still (SIGSTOP) the moment its name goes as it is
// closed: it is ending, and still holds the folder, as long as the test likes. Ending takes a few
// milliseconds, and the stop does not always land in it: an app that ended first is started again. Null
// (with a failure) when none could be held still.
std::unique_ptr<App> heldStillAsItEnds(const std::filesystem::path& home, const QString& busAddress) {
    QDBusConnection probe = QDBusConnection::connectToBus(busAddress, "ending-app-probe");
    const QString name = SingleInstance::serviceName(QString::fromStdString(home.string()));
    std::unique_ptr<App> app;
    pid_t pid = 0;
    for (int attempt = 0; attempt < 20 && probe.isConnected(); ++attempt) {
        if (app) app->process.waitForFinished(kProcessDeadlineMs);
        app = std::make_unique<App>(home, busAddress, QStringList{});
        if (!app->printed(kRootAppeared)) break;
        if (!QTest::qWaitFor([&] { return probe.interface()->isServiceRegistered(name).value(); }, kProcessDeadlineMs)) break;
        pid = static_cast<pid_t>(app->process.processId());
        QDBusServiceWatcher watcher(name, probe, QDBusServiceWatcher::WatchForUnregistration);
        bool nameGone = false;
        QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, [&] {
            ::kill(pid, SIGSTOP);
            nameGone = true;
        });
        ::kill(pid, SIGTERM);
        if (!QTest::qWaitFor([&] { return nameGone; }, kProcessDeadlineMs) ||
            !QTest::qWaitFor([&] { return processStopped(pid) || app->process.state() == QProcess::NotRunning; },
                             kProcessDeadlineMs))
            break;
        if (processStopped(pid)) break;
    }
    probe = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus("ending-app-probe");
    if (app && pid > 0 && processStopped(pid)) return app;
    ADD_FAILURE() << "the app could not be held still as it ended: " << (app ? app->log() : std::string());
    return nullptr;
}

// Every path on the disk at `at`, with its size for a file.
std::map<std::string, std::uintmax_t> entriesOf(const std::filesystem::path& at) {
    std::map<std::string, std::uintmax_t> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(at))
        found[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    return found;
}

}  // namespace

TEST(SingleInstance, ASecondStartWithALinkHandsItToTheRunningAppAndEnds) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    // In the test's own temporary folder, removed with its world once every app here has ended.
    auto home = test::makeTempFolder("vireloom-app");

    App first(home, bus.address(), {});
    ASSERT_TRUE(first.printed(kRootAppeared)) << first.log();
    // The running app owns its data folder's name on the bus.
    QDBusConnection probe = QDBusConnection::connectToBus(bus.address(), "single-instance-probe");
    ASSERT_TRUE(probe.isConnected());
    const QString name = SingleInstance::serviceName(QString::fromStdString(home.string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.interface()->isServiceRegistered(name).value(); }, kProcessDeadlineMs));

    App second(home, bus.address(), {"vireloom://home"});
    ASSERT_TRUE(second.process.waitForFinished(kProcessDeadlineMs)) << second.log();
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0) << second.log();
    EXPECT_FALSE(second.process.readAllStandardOutput().contains(kRootAppeared)) << "it built no window of its own";

    // The running app handles the link as one given at launch, and comes to the front.
    EXPECT_TRUE(first.printed("===> Deep link from another start: vireloom://home (handled)")) << first.log();
    EXPECT_TRUE(first.printed("===> Window raised for another start")) << first.log();

    // A link no handler takes is reported as such, and a start without a link only raises the window.
    App third(home, bus.address(), {"vireloom://elsewhere"});
    ASSERT_TRUE(third.process.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(third.process.exitCode(), 0);
    EXPECT_TRUE(first.printed("===> Deep link from another start: vireloom://elsewhere (not handled)")) << first.log();
    first.out.clear();
    App fourth(home, bus.address(), {});
    ASSERT_TRUE(fourth.process.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(fourth.process.exitCode(), 0);
    EXPECT_TRUE(first.printed("===> Window raised for another start")) << first.log();
    EXPECT_FALSE(first.out.contains("===> Deep link"));
    EXPECT_EQ(first.process.state(), QProcess::Running);

    probe = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus("single-instance-probe");
}

// One data folder is one app however it is reached: a start through a symbolic link to the folder of
// a running app hands its link over as one naming the folder itself does.
TEST(SingleInstance, AStartThroughALinkToARunningAppsDataFolderHandsItsLinkOver) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    auto home = test::makeTempFolder("vireloom-app");
    const auto link = test::makeTempFolder("vireloom-link") / "data";
    std::filesystem::create_directory_symlink(home, link);
    App first(home, bus.address(), {});
    ASSERT_TRUE(first.printed(kRootAppeared)) << first.log();

    App second(link, bus.address(), {"vireloom://home"});
    ASSERT_TRUE(second.process.waitForFinished(kProcessDeadlineMs)) << second.log();
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0) << second.log();
    EXPECT_TRUE(first.printed("===> Deep link from another start: vireloom://home (handled)")) << first.log();
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

// A start over another data folder, or one that reaches no session bus, runs on its own as before.
TEST(SingleInstance, AnotherDataFolderOrNoSessionBusStartsAnAppOfItsOwn) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    auto home = test::makeTempFolder("vireloom-app");
    auto otherHome = test::makeTempFolder("vireloom-app");
    App first(home, bus.address(), {});
    ASSERT_TRUE(first.printed(kRootAppeared)) << first.log();

    auto noBusHome = test::makeTempFolder("vireloom-app");
    const QString noBus = "unix:path=" + QString::fromStdString((home / "no-bus").string());
    struct Case {
        const char* name;
        std::filesystem::path home;
        QString bus;
    };
    for (const Case& c : {Case{"other data folder", otherHome, bus.address()}, Case{"no session bus", noBusHome, noBus}}) {
        SCOPED_TRACE(c.name);
        App second(c.home, c.bus, {"vireloom://home"});
        EXPECT_TRUE(second.printed(kRootAppeared)) << second.log();
        EXPECT_TRUE(second.printed("===> Deep link at launch: vireloom://home (handled)")) << second.log();
        EXPECT_EQ(second.process.state(), QProcess::Running);
    }
    first.out += first.process.readAllStandardOutput();
    EXPECT_FALSE(first.out.contains("from another start"));
}

// One data folder has one writer: a start that cannot hand over through the bus (no bus here) finds
// the folder held, says so and ends with a non-zero status before touching anything. The lock goes
// with the process, however it ends.
TEST(SingleInstance, AStartThatCannotHandOverOnAHeldDataFolderEndsWithItsMessageAndTouchesNothing) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    auto home = test::makeTempFolder("vireloom-app");
    auto first = std::make_unique<App>(home, bus.address(), QStringList{});
    ASSERT_TRUE(first->printed(kRootAppeared)) << first->log();
    const LaterStart second = startWhileHeldStill(*first, home);
    ASSERT_TRUE(second.ended) << second.said;
    EXPECT_EQ(second.exitStatus, QProcess::NormalExit);
    EXPECT_NE(second.exitCode, 0);
    EXPECT_NE(second.said.find("the app is already running on the data folder " + home.string()), std::string::npos)
        << second.said;
    EXPECT_EQ(second.said.find(kRootAppeared.toStdString()), std::string::npos) << second.said;
    EXPECT_EQ(second.touched, std::vector<std::string>{}) << "the second start changed these";
    EXPECT_EQ(first->process.state(), QProcess::Running);

    // A crash frees the folder: the next start runs.
    test::signalProcess(first->process, SIGKILL);
    first->process.waitForFinished(kProcessDeadlineMs);
    first.reset();
    App third(home, "unix:path=" + QString::fromStdString((home / "no-bus").string()), {});
    EXPECT_TRUE(third.printed(kRootAppeared)) << third.log();
}

// A start on another session bus (another session of the same person, another desktop) cannot reach the
// app running on its data folder, though it owns the folder's name on its own bus: it says at once that
// the app runs there in another session and ends with the refusal's status, touching nothing, rather
// than wait for an app that is not ending. Headless, as from a script or over ssh, no window of its can be
// seen: it ends by itself once it has said so, rather than wait for a close that never comes.
TEST(SingleInstance, AStartOnAnotherSessionBusWhileTheAppRunsSaysSoAtOnceAndEnds) {
    test::PrivateBus bus;
    test::PrivateBus otherBus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    ASSERT_FALSE(otherBus.address().isEmpty()) << "dbus-daemon did not start: " << otherBus.log();
    auto home = test::makeTempFolder("vireloom-app");
    App first(home, bus.address(), {});
    ASSERT_TRUE(first.printed(kRootAppeared)) << first.log();

    const LaterStart second = startWhileHeldStill(first, home, otherBus.address());
    ASSERT_TRUE(second.ended) << second.said;
    EXPECT_EQ(second.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(second.exitCode, 3) << second.said;
    // A start that refuses takes well under a second; one that waits for an ending app takes up to 30 s.
    EXPECT_LT(second.seconds, 20.0) << second.said;
    EXPECT_NE(second.said.find("the app is already running on the data folder " + home.string() + " in another session"),
              std::string::npos)
        << second.said;
    EXPECT_EQ(second.said.find("is ending"), std::string::npos) << second.said;
    EXPECT_EQ(second.window, "") << "it waited for the close of a window nobody can see";
    EXPECT_EQ(second.said.find(kRootAppeared.toStdString()), std::string::npos) << second.said;
    EXPECT_EQ(second.touched, std::vector<std::string>{}) << "the second start changed these";
    EXPECT_EQ(first.process.state(), QProcess::Running);
    first.out += first.process.readAllStandardOutput();
    EXPECT_FALSE(first.out.contains("from another start"));
}

// A start that owns the folder's name on its bus but cannot read or trust what the folder's holder says of
// itself (half a word; a word naming a process that is not the holder here, as an app in another pid
// namespace leaves) cannot tell whether that app runs or ends. It says at once that the app may already
// run on the folder in another session, on the console and in a window with the same words on a desktop,
// and ends with the refusal's status once the window is closed, touching nothing.
TEST(SingleInstance, AStartThatCannotReadTheHoldersWordSaysAtOnceThatTheAppMayRunElsewhereAndShowsItInAWindow) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    const test::VirtualDesktop desktop({1366, 768}, 0);
    ASSERT_EQ(desktop.problem(), "");
    auto home = test::makeTempFolder("vireloom-app");
    const auto lockFile = home / DataFolderLock::fileName;
    // The holder: a lock of this test's own, whose word in the file each case sets.
    DataFolderLock holder(home);
    ASSERT_TRUE(holder.held());
    struct Case {
        const char* name;
        std::string word;
    };
    const Case cases[] = {
        {"half a word", std::to_string(::getpid()) + " 12"},
        {"a word naming a process that is not the holder", "2000000000 4242 running\n"},
    };
    const std::string words = "the app may already be running on the data folder " + home.string() + " in another session";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(lockFile, std::ios::binary | std::ios::trunc) << c.word;
        const auto before = filesOf(home);
        LaterStart second;
        QElapsedTimer clock;
        clock.start();
        {
            App later(home, bus.address(), {"vireloom://home"}, &desktop);
            awaitRefusal(later, second, clock);
        }
        second.touched = touchedBetween(before, filesOf(home));
        ASSERT_TRUE(second.ended) << second.said;
        EXPECT_EQ(second.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(second.exitCode, 3) << second.said;
        // At once: a start that waits for an ending app takes up to 30 s.
        EXPECT_LT(second.seconds, 20.0) << second.said;
        EXPECT_NE(second.said.find("vireloom: " + words), std::string::npos) << second.said;
        EXPECT_EQ(second.said.find("is ending"), std::string::npos) << second.said;
        EXPECT_EQ(second.said.find(kRootAppeared.toStdString()), std::string::npos) << second.said;
        // The window says the same, as a sentence.
        std::string sentence = words;
        sentence[0] = 'T';
        EXPECT_EQ(second.window.rfind(sentence, 0), 0u) << "the window said: " << second.window;
        if (!second.window.empty()) {
            EXPECT_NE(second.said.find("vireloom: t" + second.window.substr(1) + "\n"), std::string::npos) << second.window;
        }
        EXPECT_EQ(second.touched, std::vector<std::string>{}) << "the start changed these";
    }
}

// A holder that has said nothing of itself in its lock file (one that could not write it: a disk with no
// room for its word, a lock file it may only read; one that took the folder a moment ago) may be this
// session's app ending: a start that owns the folder's name waits for it as for an ending app, and opens
// once it has ended. Once it says it runs, as the winner of two starts made at once from two sessions
// does a moment later, the start says at once that the app runs in another session, and ends.
TEST(SingleInstance, AStartWhoseFoldersHolderHasSaidNothingWaitsForItUntilItEndsOrSaysItRuns) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    const QByteArray waiting = "has not said whether it runs or is ending; this start opens if it ends.";
    struct Case {
        const char* name;
        bool readOnly;
        bool ends;  // else it says it runs
    };
    for (const Case& c : {Case{"a lock file the holder may only read; the holder ends", true, true},
                          Case{"a holder that has not said anything yet, then says it runs", false, false}}) {
        SCOPED_TRACE(c.name);
        const auto home = test::makeTempFolder("vireloom-app");
        const auto lockFile = home / DataFolderLock::fileName;
        // The holder: a lock of this test's own, its word taken away.
        auto holder = std::make_unique<DataFolderLock>(home);
        ASSERT_TRUE(holder->held());
        std::ofstream(lockFile, std::ios::binary | std::ios::trunc).close();
        if (c.readOnly)
            std::filesystem::permissions(lockFile, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);

        App later(home, bus.address(), {"vireloom://home"});
        QByteArray said;
        ASSERT_TRUE(saidOnErrorOutput(later, waiting, said)) << said.toStdString() << later.log();
        EXPECT_EQ(later.process.state(), QProcess::Running);
        if (c.ends) {
            holder.reset();
            EXPECT_TRUE(later.printed(kRootAppeared)) << later.log();
            EXPECT_TRUE(later.printed("===> Deep link at launch: vireloom://home (handled)")) << later.log();
            test::signalProcess(later.process, SIGTERM);
            ASSERT_TRUE(later.process.waitForFinished(kProcessDeadlineMs));
            EXPECT_EQ(later.process.exitCode(), 0) << later.log();
        } else {
            std::ofstream(lockFile, std::ios::binary | std::ios::trunc)
                << std::to_string(::getpid()) + " " + processStart(::getpid()) + " running\n";
            QElapsedTimer clock;
            clock.start();
            ASSERT_TRUE(later.process.waitForFinished(kProcessDeadlineMs)) << later.log();
            // At once: the wait for an app that says nothing lasts up to 30 s.
            EXPECT_LT(clock.elapsed(), 20000);
            EXPECT_EQ(later.process.exitCode(), 3) << later.log();
            const std::string all = said.toStdString() + later.log();
            EXPECT_NE(all.find("the app is already running on the data folder " + home.string() + " in another session"),
                      std::string::npos)
                << all;
            EXPECT_EQ(all.find(kRootAppeared.toStdString()), std::string::npos) << all;
            EXPECT_TRUE(lockedByAnother(home));
        }
    }
}

// A newcomer's app on a full disk makes its lock file, but the disk has no room for its word in it. Closed,
// and started again from the same session while it ends (held still there as long as the test likes),
// the new start waits for it as for any ending app and opens once it has ended, rather than take it for
// an app in another session.
TEST(SingleInstance, ANewcomersAppOnAFullDiskStartedAgainWhileItEndsOpensOnceItHasEnded) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    const test::SmallDisk disk(test::makeTempFolder("vireloom-disk"), "size=4m");
    if (!disk.mounted) GTEST_SKIP() << "no small disk can be mounted here (needs root)";
    ASSERT_FALSE(disk.takeEveryBlock().empty());
    const auto home = disk.at / "Vireloom";

    std::unique_ptr<App> first = heldStillAsItEnds(home, bus.address());
    ASSERT_NE(first, nullptr);
    const auto firstPid = static_cast<pid_t>(first->process.processId());
    EXPECT_EQ(std::filesystem::file_size(home / DataFolderLock::fileName), 0u) << "the disk had room for the app's word";
    EXPECT_TRUE(lockedByAnother(home));

    App second(home, bus.address(), {"vireloom://home"});
    QByteArray said;
    EXPECT_TRUE(saidOnErrorOutput(second, "the app on the data folder " + QByteArray(home.c_str()) +
                                              " has not said whether it runs or is ending; this start opens if it ends.",
                                  said))
        << said.toStdString() << second.log();
    EXPECT_EQ(second.process.state(), QProcess::Running) << said.toStdString() << second.log();
    ::kill(firstPid, SIGCONT);
    ASSERT_TRUE(first->process.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(first->process.exitCode(), 0) << first->log();
    EXPECT_TRUE(second.printed(kRootAppeared)) << said.toStdString() << second.log();
    EXPECT_TRUE(second.printed("===> Deep link at launch: vireloom://home (handled)")) << second.log();
    test::signalProcess(second.process, SIGTERM);
    ASSERT_TRUE(second.process.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(second.process.exitCode(), 0) << second.log();
}

// A newcomer's data folder that a full disk cannot take (no free block, where a folder needs one, or no
// free inode) is refused as the full disk it is, with the advice to free some space: on the console, and
// in a window on a desktop, since a start from a desktop's launcher has no console. The start ends with
// the refusal's status (headless at once, else once the window is closed), having written nothing on the
// disk.
TEST(SingleInstance, ANewcomersDataFolderThatAFullDiskCannotTakeIsToldAsAFullDiskAlsoInAWindow) {
    const test::VirtualDesktop desktop({1366, 768}, 0);
    ASSERT_EQ(desktop.problem(), "");
    struct Case {
        const char* name;
        std::function<std::unique_ptr<test::SmallDisk>()> fill;
    };
    const Case cases[] = {
        {"no free block",
         [] {
             auto disk = std::make_unique<test::SmallDisk>(test::makeTempFolder("vireloom-disk"), test::SmallDisk::Ext4{4});
             if (disk->mounted && disk->takeEveryBlock().empty()) ADD_FAILURE() << "the disk could not be filled";
             return disk;
         }},
        {"no free inode",
         [] {
             auto disk = std::make_unique<test::SmallDisk>(test::makeTempFolder("vireloom-disk"), "size=4m,nr_inodes=32");
             if (disk->mounted && disk->takeEveryInode().empty()) ADD_FAILURE() << "the disk could not be filled";
             return disk;
         }},
    };
    for (const Case& c : cases) {
        const auto disk = c.fill();
        if (!disk->mounted) {
            std::cout << "[ skipped  ] " << c.name << ": no such disk can be mounted here\n";
            continue;
        }
        const auto home = disk->at / "Vireloom";
        const std::string words = "the disk is full: the app cannot make its data folder " + home.string() +
                                  ". Free some space and start the app again.";
        for (const bool onDesktop : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (onDesktop ? ", on a desktop" : ", headless"));
            const auto before = entriesOf(disk->at);
            LaterStart start;
            QElapsedTimer clock;
            clock.start();
            {
                App app(home, "unix:path=" + QString::fromStdString((disk->at / "no-bus").string()), {},
                        onDesktop ? &desktop : nullptr);
                awaitRefusal(app, start, clock);
            }
            ASSERT_TRUE(start.ended) << start.said;
            EXPECT_EQ(start.exitStatus, QProcess::NormalExit);
            EXPECT_EQ(start.exitCode, 4) << start.said;
            EXPECT_NE(start.said.find("vireloom: " + words + "\n"), std::string::npos) << start.said;
            std::string sentence = words;
            sentence[0] = 'T';
            EXPECT_EQ(start.window, onDesktop ? sentence : "") << start.said;
            EXPECT_EQ(start.said.find(kRootAppeared.toStdString()), std::string::npos) << start.said;
            EXPECT_EQ(entriesOf(disk->at), before) << "the start wrote on the full disk";
        }
    }
}

// A start that cannot take the data folder's lock at all cannot tell whether another app writes there:
// it says why and ends with a non-zero status, touching nothing, while the app already there goes on.
// The lock is only ever a plain file of this user, opened without following a link.
TEST(SingleInstance, AStartThatCannotTakeTheDataFolderLockEndsWithItsMessageAndTouchesNothing) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    auto home = test::makeTempFolder("vireloom-app");
    App first(home, bus.address(), {});
    ASSERT_TRUE(first.printed(kRootAppeared)) << first.log();
    // The first app holds the lock file it opened; what now stands at its name is what a later start finds.
    const auto lockFile = home / DataFolderLock::fileName;
    const auto elsewhere = test::makeTempFolder("vireloom-elsewhere");
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string reason;
    };
    const Case cases[] = {
        {"a folder", [&] { std::filesystem::create_directory(lockFile); }, lockFile.string() + " is a folder"},
        // Only root can give a file away; another user's own would be unreadable to a test without it.
        {"a file of another user",
         [&] {
             std::ofstream{lockFile}.close();
             ASSERT_EQ(::chown(lockFile.c_str(), 65534, 65534), 0) << std::strerror(errno);
         },
         lockFile.string() + " belongs to another user"},
        {"a link to a file of this user",
         [&] {
             std::ofstream{elsewhere / "lock"}.close();
             std::filesystem::create_symlink(elsewhere / "lock", lockFile);
         },
         lockFile.string() + " is a symbolic link"},
        // Opening it must not wait for a writer: the start ends at once.
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0) << std::strerror(errno); },
         lockFile.string() + " is not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a file of another user" && !root) continue;
        std::filesystem::remove_all(lockFile);
        c.make();
        const LaterStart second = startWhileHeldStill(first, home);
        if (!second.ended) {
            ADD_FAILURE() << "the second start did not end: " << second.said;
            continue;
        }
        EXPECT_EQ(second.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(second.exitCode, 4) << second.said;
        EXPECT_NE(second.said.find("the app cannot lock the data folder " + home.string() + ": " + c.reason +
                                   ". It does not start without the lock"),
                  std::string::npos)
            << second.said;
        EXPECT_EQ(second.said.find(kRootAppeared.toStdString()), std::string::npos) << second.said;
        EXPECT_EQ(second.touched, std::vector<std::string>{}) << "the second start changed these";
        EXPECT_EQ(first.process.state(), QProcess::Running);
    }
    if (!root) GTEST_SKIP() << "a lock file of another user needs root to give the file away; the other cases ran";
}

// A refused start lets its folder's name go before it says why. Once the person has done what its window
// says (closed the app in the other session, removed what stood at the lock file's name), a start made
// from the same session while that window still shows opens the app, rather than hand itself to the
// refused one and end showing nothing; closing the window afterwards takes neither the folder nor its
// name from the app opened.
TEST(SingleInstance, AStartWhileARefusalsWindowStillShowsOpensTheAppOnceTheCauseIsGone) {
    test::PrivateBus bus;
    test::PrivateBus otherBus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    ASSERT_FALSE(otherBus.address().isEmpty()) << "dbus-daemon did not start: " << otherBus.log();
    const test::VirtualDesktop desktop({1366, 768}, 0);
    ASSERT_EQ(desktop.problem(), "");
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path& home, std::unique_ptr<App>& elsewhere)> cause, mend;
        int status;
    };
    const Case cases[] = {
        {"the app runs in another session",
         [&](const std::filesystem::path& home, std::unique_ptr<App>& elsewhere) {
             elsewhere = std::make_unique<App>(home, otherBus.address(), QStringList{});
             ASSERT_TRUE(elsewhere->printed(kRootAppeared)) << elsewhere->log();
         },
         [](const std::filesystem::path&, std::unique_ptr<App>& elsewhere) { elsewhere.reset(); }, 3},
        {"a folder at the lock file's name",
         [](const std::filesystem::path& home, std::unique_ptr<App>&) {
             std::filesystem::create_directory(home / DataFolderLock::fileName);
         },
         [](const std::filesystem::path& home, std::unique_ptr<App>&) { std::filesystem::remove(home / DataFolderLock::fileName); },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto home = test::makeTempFolder("vireloom-app");
        std::unique_ptr<App> elsewhere;
        c.cause(home, elsewhere);
        if (::testing::Test::HasFatalFailure()) return;
        App refused(home, bus.address(), {}, &desktop);
        ASSERT_TRUE(refused.printed(kRefusalWindow)) << refused.log();
        c.mend(home, elsewhere);

        App next(home, bus.address(), {"vireloom://home"});
        ASSERT_TRUE(next.printed(kRootAppeared)) << next.log();
        EXPECT_TRUE(next.printed("===> Deep link at launch: vireloom://home (handled)")) << next.log();
        EXPECT_EQ(refused.process.state(), QProcess::Running) << "the refusal's window closed by itself";

        test::signalProcess(refused.process, SIGTERM);
        ASSERT_TRUE(refused.process.waitForFinished(kProcessDeadlineMs));
        EXPECT_EQ(refused.process.exitCode(), c.status) << refused.log();
        EXPECT_TRUE(lockedByAnother(home));
        App later(home, bus.address(), {"vireloom://home"});
        ASSERT_TRUE(later.process.waitForFinished(kProcessDeadlineMs)) << later.log();
        EXPECT_EQ(later.process.exitCode(), 0) << later.log();
        EXPECT_TRUE(next.printed("===> Deep link from another start: vireloom://home (handled)")) << next.log();
        EXPECT_EQ(next.process.state(), QProcess::Running);
    }
}

// An app lets its bus name go as soon as its main loop has ended, and its data folder only when its
// process has: a later start that owns the name but finds the folder held knows that app is ending. It
// waits for it, rather than refusing with no window to switch to, and opens its own window once the
// folder is free, taking its link as one given at launch.
TEST(SingleInstance, AStartWhileTheAppOnItsDataFolderEndsWaitsForItAndOpensItsWindow) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    auto home = test::makeTempFolder("vireloom-app");

    std::unique_ptr<App> first = heldStillAsItEnds(home, bus.address());
    ASSERT_NE(first, nullptr);
    const auto firstPid = static_cast<pid_t>(first->process.processId());
    if (!lockedByAnother(home)) {
        ::kill(firstPid, SIGCONT);
        ADD_FAILURE() << "the first app let the folder go before its name";
    } else {
        App second(home, bus.address(), {"vireloom://home"});
        QByteArray said;
        EXPECT_TRUE(saidOnErrorOutput(second, "the app on the data folder " + QByteArray(home.c_str()) +
                                                  " is ending; this start opens once it has ended.",
                                      said))
            << said.toStdString() << second.out.toStdString();
        EXPECT_EQ(second.process.state(), QProcess::Running) << said.toStdString();
        ::kill(firstPid, SIGCONT);
        ASSERT_TRUE(first->process.waitForFinished(kProcessDeadlineMs));
        EXPECT_EQ(first->process.exitCode(), 0);
        EXPECT_TRUE(second.printed(kRootAppeared)) << second.log();
        EXPECT_TRUE(second.printed("===> Deep link at launch: vireloom://home (handled)")) << second.log();
        test::signalProcess(second.process, SIGTERM);
        ASSERT_TRUE(second.process.waitForFinished(kProcessDeadlineMs));
        EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process.exitCode(), 0) << second.log();
    }
    first->process.waitForFinished(kProcessDeadlineMs);
    first.reset();

    QDBusConnection probe = QDBusConnection::connectToBus(bus.address(), "ending-app-probe");
    ASSERT_TRUE(probe.isConnected());
    const QString name = SingleInstance::serviceName(QString::fromStdString(home.string()));
    // What the ending app leaves between its name and its end, the test itself holds here: the folder, its
    // word that it is ending, and no name. A start waits for as long as that lasts, and opens once the
    // folder is free.
    auto held = std::make_unique<DataFolderLock>(home);
    ASSERT_TRUE(held->held());
    held->markEnding();
    App third(home, bus.address(), {});
    QByteArray said;
    ASSERT_TRUE(saidOnErrorOutput(third, "is ending; this start opens once it has ended.", said)) << said.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.interface()->isServiceRegistered(name).value(); }, kProcessDeadlineMs));
    EXPECT_EQ(third.process.state(), QProcess::Running);
    third.out += third.process.readAllStandardOutput();
    EXPECT_FALSE(third.out.contains(kRootAppeared)) << "it built its window while the folder was held";
    held.reset();
    EXPECT_TRUE(third.printed(kRootAppeared)) << third.log();
    // It is the app on the folder now: a later start hands its link to it.
    App fourth(home, bus.address(), {"vireloom://home"});
    ASSERT_TRUE(fourth.process.waitForFinished(kProcessDeadlineMs)) << fourth.log();
    EXPECT_EQ(fourth.process.exitCode(), 0) << fourth.log();
    EXPECT_TRUE(third.printed("===> Deep link from another start: vireloom://home (handled)")) << third.log();

    probe = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus("ending-app-probe");
}

// The refusal's window shows its words whole as a sentence, within a laptop's screen, and its OK closes it.
TEST(SingleInstance, TheRefusalsWindowShowsItsWordsWholeAndClosesWithItsOk) {
    const QString words = "the app may already be running on the data folder /home/someone/.local/share/Vireloom in "
                          "another session: this start cannot read what the app holding the folder says of itself.";
    auto window = StartRefusal::window(words);
    bool finished = false;
    QObject::connect(window.get(), &QMessageBox::finished, [&] { finished = true; });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(window->text(), "T" + words.mid(1));
    EXPECT_LE(window->width(), 1366);
    EXPECT_LE(window->height(), 768);
    QAbstractButton* ok = window->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, kProcessDeadlineMs));
    EXPECT_FALSE(window->isVisible());
}
