#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <filesystem>

#include "Components/Others/MainButton.h"
#include "Framework/NavigationController.h"
#include "Framework/Window.h"
#include "Platform/ScreenMetrics.h"
#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/ProcessOutput.h"
#include "Support/Ui/VirtualDesktop.h"
#include "Views/Onboarding/OnboardingV1ViewController.h"

using namespace vireloom;
using test::kProcessDeadlineMs;
using Placed = test::VirtualDesktop::Placed;

namespace {

// The app executable on `desktop`, over a fresh data folder, up to its onboarding.
struct DesktopApp {
    const test::VirtualDesktop& desktop;
    std::filesystem::path home = test::makeTempFolder("vireloom-app");
    std::filesystem::path runtime = test::makeTempFolder("vireloom-runtime");
    QProcess process;
    QByteArray out;
    unsigned long window = 0;

    explicit DesktopApp(const test::VirtualDesktop& on) : desktop(on) {
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        auto env = desktop.appEnvironment(QProcessEnvironment::systemEnvironment());
        env.insert("VIRELOOM_HOME", QString::fromStdString(home.string()));
        env.insert("VIRELOOM_SKIP_LAUNCH_PAUSE", "1");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QString::fromStdString((runtime / "no-bus").string()));
        process.setProcessEnvironment(env);
        process.start(VIRELOOM_APP_PATH, {});
        if (process.waitForStarted(kProcessDeadlineMs) && printed("===> OnboardingV1ViewController did appear"))
            window = desktop.windowOf(process.processId());
    }
    ~DesktopApp() {
        if (process.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
            process.waitForFinished(kProcessDeadlineMs);
        }
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(runtime);
    }
    bool printed(const QByteArray& text) {
        return test::readUntil(process, out, [&](const QByteArray& o) { return o.contains(text); });
    }
    std::string log() { return out.toStdString() + process.readAllStandardError().toStdString(); }

    // Where the window lies once it is framed and wholly within the work area (or when the wait ends):
    // the window manager frames it after it shows, and the app fits it then.
    Placed placedWithinTheWorkArea() const {
        Placed placed;
        for (const QDeadlineTimer deadline(kProcessDeadlineMs); !deadline.hasExpired(); QThread::msleep(20)) {
            placed = desktop.placement(window);
            if (placed.frame.top() > 0 && desktop.workArea().contains(placed.outer())) break;
        }
        return placed;
    }
    // Clicks onboarding's Continue with the mouse, where a window of the app's size shows it, on each page.
    void walkOnboarding(QSize size) {
        const QPoint button = continueButtonIn(size);
        ASSERT_TRUE(QRect(QPoint(0, 0), size).contains(button));
        for (int page = 1; page <= 4; ++page) ASSERT_TRUE(desktop.clickIn(window, button)) << "click " << page;
        EXPECT_TRUE(printed("===> HomeViewController did appear")) << log();
    }

    // Where onboarding's Continue lies in a window of `size`: the screen laid out here, at that size.
    static QPoint continueButtonIn(QSize size) {
        test::TestEnvironment env;
        ScreenMetrics::setSize({static_cast<double>(size.width()), static_cast<double>(size.height())});
        Window window;
        auto onboarding = std::make_shared<OnboardingV1ViewController>();
        window.setRootViewController(std::make_shared<NavigationController>(onboarding));
        window.makeKeyAndVisible();
        env.advance(1);
        QWidget* button = onboarding->continueButton();
        return button->mapTo(&window, button->rect().center());
    }
};

std::string describe(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

std::string describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height());
}

}  // namespace

// The app opened on a laptop's and a desktop's screen, each with a 30-pixel panel along the bottom and a
// window manager that frames the window with a title bar: the whole window, frame and all, lies in the
// area the panel leaves; where that area has the room the window is the phone's 393 × 852, on a shorter
// one as wide and as tall as fits. On the short screens onboarding's Continue, clicked with the mouse on
// the X server, walks the four pages into Home.
TEST(ScreenFit, TheAppsWindowFitsTheScreenItOpensOnAndOnboardingIsWalkedWithTheMouse) {
    struct Case {
        QSize screen;
        bool shorterThanThePhone;
    };
    for (const Case& c : {Case{{1366, 768}, true}, Case{{1280, 720}, true}, Case{{1920, 1080}, false}}) {
        SCOPED_TRACE(QString("%1x%2").arg(c.screen.width()).arg(c.screen.height()).toStdString());
        test::VirtualDesktop desktop(c.screen, 30);
        ASSERT_EQ(desktop.problem(), "");
        ASSERT_EQ(desktop.workArea(), QRect(0, 0, c.screen.width(), c.screen.height() - 30));
        DesktopApp app(desktop);
        ASSERT_NE(app.window, 0u) << app.log();

        const Placed placed = app.placedWithinTheWorkArea();
        EXPECT_GT(placed.frame.top(), 0) << "no title bar";
        EXPECT_TRUE(desktop.workArea().contains(placed.outer())) << "the window with its frame at " << describe(placed.outer());
        const QSize room = desktop.workArea().size().shrunkBy(placed.frame);
        EXPECT_EQ(describe(placed.client.size()), describe(c.shorterThanThePhone ? QSize(393, room.height()) : QSize(393, 852)));
        if (c.shorterThanThePhone) app.walkOnboarding(placed.client.size());
    }
}

// A panel that comes while the window is open leaves it less room: the window fits again, and what it
// had laid out follows (Continue, at the bottom, is still clicked into Home).
TEST(ScreenFit, TheOpenWindowFitsAgainWhenTheAreaBesideItShrinks) {
    test::VirtualDesktop desktop({1366, 768}, 0);
    ASSERT_EQ(desktop.problem(), "");
    DesktopApp app(desktop);
    ASSERT_NE(app.window, 0u) << app.log();
    const Placed before = app.placedWithinTheWorkArea();
    EXPECT_EQ(describe(before.client.size()), describe(QSize(393, 768 - before.frame.top() - before.frame.bottom())));

    ASSERT_TRUE(desktop.putUpPanel(30)) << desktop.problem();
    const Placed after = app.placedWithinTheWorkArea();
    EXPECT_TRUE(desktop.workArea().contains(after.outer())) << "the window with its frame at " << describe(after.outer());
    EXPECT_EQ(describe(after.client.size()), describe(QSize(393, 738 - after.frame.top() - after.frame.bottom())));
    app.walkOnboarding(after.client.size());
}
