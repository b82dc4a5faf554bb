#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <filesystem>

#include "DevBackend.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Platform/ScreenMetrics.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/Gallery.h"
#include "Support/Ui/PrivateBus.h"
#include "Support/Ui/ProcessOutput.h"
#include "Support/Ui/VirtualDesktop.h"
#include "Views/Root/RootViewController.h"

using namespace vireloom;
using test::kProcessDeadlineMs;
using Placed = test::VirtualDesktop::Placed;

namespace {

std::string describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The app executable on `desktop`, over a fresh data folder, the local backend and a session bus of its
// own; with `stopsAtItsFirstMap`, stopped right after it asks for its window to be mapped.
struct StartedApp {
    std::filesystem::path home = test::makeTempFolder("vireloom-app");
    std::filesystem::path runtime = test::makeTempFolder("vireloom-runtime");
    test::PrivateBus bus;
    DevBackend backend;
    QProcess process;
    QByteArray out;

    StartedApp(const test::VirtualDesktop& desktop, bool stopsAtItsFirstMap) {
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        EXPECT_TRUE(backend.start());
        auto env = desktop.appEnvironment(QProcessEnvironment::systemEnvironment(), home, runtime, bus.address(),
                                          QString::fromStdString(backend.baseURL()));
        if (stopsAtItsFirstMap) env.insert("LD_PRELOAD", VIRELOOM_STOP_AT_FIRST_MAP);
        process.setProcessEnvironment(env);
        process.start(VIRELOOM_APP_PATH, {});
        EXPECT_TRUE(process.waitForStarted(kProcessDeadlineMs));
    }
    ~StartedApp() {
        if (process.state() != QProcess::NotRunning) {
            const auto pid = static_cast<pid_t>(process.processId());
            ::kill(pid, SIGCONT);
            ::kill(pid, SIGTERM);
            process.waitForFinished(kProcessDeadlineMs);
        }
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(runtime);
    }
    // Whether the app has said `text` (waiting for it as long as a start may take).
    bool printed(const QByteArray& text) {
        return test::readUntil(process, out, [&](const QByteArray& o) { return o.contains(text); });
    }
    std::string log() { return out.toStdString() + process.readAllStandardError().toStdString(); }
    // Waits until the app has stopped itself; whether it did.
    bool stopped() const {
        QFile stat(QString("/proc/%1/stat").arg(process.processId()));
        for (const QDeadlineTimer deadline(kProcessDeadlineMs); !deadline.hasExpired(); QThread::msleep(5)) {
            if (process.state() == QProcess::NotRunning || !stat.open(QIODevice::ReadOnly)) return false;
            // "pid (name) state ...": the state follows the name's closing parenthesis.
            const QByteArray line = stat.readAll();
            stat.close();
            const qsizetype name = line.lastIndexOf(')');
            if (name >= 0 && line.mid(name + 2, 1) == "T") return true;
        }
        return false;
    }
    void resume() { test::signalProcess(process, SIGCONT); }
};

// The size that fits `area` with the window manager's `frame` around it: the phone's width, as high as
// the area leaves room for (below the phone's height on these screens).
QSize fitting(const QRect& area, const QMargins& frame) {
    return {393, area.height() - frame.top() - frame.bottom()};
}

// Where `window` lies once it is framed, fits the work area and lies wholly in it, frame and all (or
// when the wait ends): the app fits it after each change of the area.
Placed fittedInTheWorkArea(const test::VirtualDesktop& desktop, unsigned long window) {
    Placed placed;
    for (const QDeadlineTimer deadline(kProcessDeadlineMs); !deadline.hasExpired(); QThread::msleep(20)) {
        placed = desktop.placement(window);
        if (placed.frame.top() > 0 && placed.client.size() == fitting(desktop.workArea(), placed.frame) &&
            desktop.workArea().contains(placed.outer()))
            break;
    }
    return placed;
}

// What the app's window shows before anything is read: its launch picture, drawn here at `size`.
QImage launchPictureAt(QSize size) {
    test::TestEnvironment env;
    ScreenMetrics::setSize({static_cast<double>(size.width()), static_cast<double>(size.height())});
    Window window;
    auto nav = std::make_shared<NavigationController>(std::make_shared<RootViewController>());
    nav->setNavigationBarHidden(true, false);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    return window.grab().toImage();
}

}  // namespace

// The window on a laptop's screen, framed with a title bar by the window manager, as panels come and go
// while it is open: after each change it fits the new work area and lies wholly within it, title bar
// included, neither under a panel that came along the top nor hanging past the screen's foot once the
// panels have ended.
TEST(WindowOnDesktop, FitsAndLiesWhollyInTheWorkAreaAsPanelsComeAndGo) {
    test::VirtualDesktop desktop({1366, 768}, 30);
    ASSERT_EQ(desktop.problem(), "");
    StartedApp app(desktop, false);
    if (app.bus.missing()) GTEST_SKIP() << "dbus-daemon is missing";
    const unsigned long window = desktop.windowOf(app.process.processId());
    ASSERT_NE(window, 0u) << app.log();

    struct Step {
        const char* what;
        std::function<bool()> change;
        QRect area;
    };
    for (const Step& step : {Step{"opened beside a panel along the bottom", [] { return true; }, QRect(0, 0, 1366, 738)},
                             Step{"a panel comes along the top", [&] { return desktop.putUpPanel(30, test::VirtualDesktop::Edge::top); },
                                  QRect(0, 30, 1366, 708)},
                             Step{"the panels end", [&] { return desktop.takeDownPanels(); }, QRect(0, 0, 1366, 768)}}) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.change()) << desktop.problem();
        ASSERT_EQ(describe(desktop.workArea()), describe(step.area));
        const Placed placed = fittedInTheWorkArea(desktop, window);
        EXPECT_TRUE(step.area.contains(placed.outer())) << "the window with its frame at " << describe(placed.outer());
        EXPECT_EQ(placed.client.size(), fitting(step.area, placed.frame)) << describe(placed.client);
    }
}

// The window maps once, at the size it keeps, and shows its launch picture from that moment: the app is
// stopped right after it asks for the map, so what the window shows and its size then are what a person
// sees before the app has had a turn to paint or resize it.
TEST(WindowOnDesktop, MapsOnceAtTheSizeItKeepsShowingItsLaunchPicture) {
    test::VirtualDesktop desktop({1366, 768}, 30);
    ASSERT_EQ(desktop.problem(), "");
    StartedApp app(desktop, true);
    if (app.bus.missing()) GTEST_SKIP() << "dbus-daemon is missing";
    ASSERT_TRUE(app.stopped()) << "the app did not map a window: " << app.log();
    const unsigned long window = desktop.windowOf(app.process.processId());
    ASSERT_NE(window, 0u);

    const Placed mapped = desktop.placement(window);
    ASSERT_GT(mapped.frame.top(), 0) << "no title bar";
    const QSize keeps = fitting(desktop.workArea(), mapped.frame);
    EXPECT_EQ(describe(mapped.client), describe(QRect(mapped.client.topLeft(), keeps))) << "the size it mapped at";
    const QImage shown = desktop.grab(window);
    const QImage launchPicture = launchPictureAt(keeps);
    const int apart = test::pictureDifference(launchPicture, shown);
    if (apart > 6) {
        test::saveShot(shown, "WindowOnDesktop-mapped");
        test::saveShot(launchPicture, "WindowOnDesktop-launch-picture");
    }
    EXPECT_LE(apart, 6) << "the window does not show its launch picture as it maps";

    app.resume();
    ASSERT_TRUE(app.printed("===> OnboardingV1ViewController did appear")) << app.log();
    EXPECT_EQ(describe(desktop.placement(window).client), describe(mapped.client)) << "the place and size it keeps";
}
