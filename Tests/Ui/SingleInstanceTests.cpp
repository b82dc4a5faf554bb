#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <csignal>
#include <functional>
#include <map>
#include <memory>

#include "Desktop/SingleInstance.h"
#include "Support/Core/FileBytes.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/PrivateBus.h"
#include "Support/Ui/ProcessOutput.h"

using namespace vireloom;
using test::kProcessDeadlineMs;

namespace {

// The app executable, headless, over `home` and on the bus at `busAddress`.
struct App {
    QProcess process;
    QByteArray out;

    App(const std::filesystem::path& home, const QString& busAddress, const QStringList& arguments) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("VIRELOOM_HOME", QString::fromStdString(home.string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("VIRELOOM_SKIP_LAUNCH_PAUSE", "1");
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        process.setProcessEnvironment(env);
        process.start(VIRELOOM_APP_PATH, arguments);
        process.waitForStarted(kProcessDeadlineMs);
    }
    ~App() {
        if (process.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        process.waitForFinished(kProcessDeadlineMs);
    }
    // Reads standard output until it holds `text`, the process ends or the deadline passes.
    bool printed(const QByteArray& text) {
        return test::readUntil(process, out, [&](const QByteArray& o) { return o.contains(text); });
    }
    std::string log() { return out.toStdString() + process.readAllStandardError().toStdString(); }
};

const QByteArray kRootAppeared = "===> RootViewController did appear";

// True when the process is stopped by a signal, as /proc/<pid>/stat says (the state follows the name).
bool processStopped(pid_t pid) {
    const std::string stat = test::fileBytes("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

}  // namespace

TEST(SingleInstance, ASecondStartWithALinkHandsItToTheRunningAppAndEnds) {
    test::PrivateBus bus;
    if (bus.missing()) GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start: " << bus.log();
    // In the test's own temporary folder, removed with its world once every app here has ended.
    auto home = test::makeTempFolder("vireloom-app");

    QElapsedTimer firstStart;
    firstStart.start();
    App first(home, bus.address(), {});
    ASSERT_TRUE(first.printed(kRootAppeared)) << first.log();
    const qint64 firstStartMs = firstStart.elapsed();
    // The running app owns its data folder's name on the bus.
    QDBusConnection probe = QDBusConnection::connectToBus(bus.address(), "single-instance-probe");
    ASSERT_TRUE(probe.isConnected());
    const QString name = SingleInstance::serviceName(QString::fromStdString(home.string()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.interface()->isServiceRegistered(name).value(); }, kProcessDeadlineMs));

    QElapsedTimer handOver;
    handOver.start();
    App second(home, bus.address(), {"vireloom://home"});
    ASSERT_TRUE(second.process.waitForFinished(kProcessDeadlineMs)) << second.log();
    const qint64 elapsed = handOver.elapsed();
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0) << second.log();
    // It waits on nothing: no longer than the first start took to its window (the same process start
    // and bus connection, and more), with a margin for a busy machine.
    EXPECT_LT(elapsed, firstStartMs + 2000) << "the second start took " << elapsed << " ms, the first " << firstStartMs
                                            << " ms to its window";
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
    auto filesOf = [&] {
        std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
            if (entry.is_regular_file())
                files[entry.path().string()] = {test::fileBytes(entry.path()), entry.last_write_time()};
        return files;
    };
    // The first app keeps writing on its own (its settings and caches), so it is held still while the
    // second start runs: every change seen then is the second start's. A stopped process keeps its lock.
    const auto firstPid = static_cast<pid_t>(first->process.processId());
    ASSERT_EQ(::kill(firstPid, SIGSTOP), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return processStopped(firstPid); }, kProcessDeadlineMs));
    const auto before = filesOf();

    const QString noBus = "unix:path=" + QString::fromStdString((home / "no-bus").string());
    App second(home, noBus, {"vireloom://home"});
    const bool secondEnded = second.process.waitForFinished(kProcessDeadlineMs);
    const auto after = filesOf();
    ::kill(firstPid, SIGCONT);
    ASSERT_TRUE(secondEnded) << second.log();
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second.process.exitCode(), 0);
    const std::string said = second.log();
    EXPECT_NE(said.find("the app is already running on the data folder " + home.string()), std::string::npos) << said;
    EXPECT_EQ(said.find(kRootAppeared.toStdString()), std::string::npos) << said;
    for (const auto& [path, file] : after) {
        const auto was = before.find(path);
        EXPECT_TRUE(was != before.end() && was->second == file) << "the second start touched " << path;
    }
    for (const auto& [path, file] : before) EXPECT_TRUE(after.contains(path)) << "the second start removed " << path;
    EXPECT_EQ(first->process.state(), QProcess::Running);

    // A crash frees the folder: the next start runs.
    ::kill(static_cast<pid_t>(first->process.processId()), SIGKILL);
    first->process.waitForFinished(kProcessDeadlineMs);
    first.reset();
    App third(home, noBus, {});
    EXPECT_TRUE(third.printed(kRootAppeared)) << third.log();
}
