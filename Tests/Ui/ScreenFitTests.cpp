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

namespace {

// Where onboarding's Continue lies in a window of `size`: the screen laid out here, at that size.
QPoint continueButtonIn(QSize size) {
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

        const auto home = test::makeTempFolder("vireloom-app");
        const auto runtime = test::makeTempFolder("vireloom-runtime");
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        auto env = desktop.appEnvironment(QProcessEnvironment::systemEnvironment());
        env.insert("VIRELOOM_HOME", QString::fromStdString(home.string()));
        env.insert("VIRELOOM_SKIP_LAUNCH_PAUSE", "1");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QString::fromStdString((runtime / "no-bus").string()));
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(VIRELOOM_APP_PATH, {});
        ASSERT_TRUE(app.waitForStarted(kProcessDeadlineMs));
        QByteArray out;
        ASSERT_TRUE(test::readUntil(app, out, [](const QByteArray& o) { return o.contains("===> OnboardingV1ViewController did appear"); }))
            << out.toStdString() << app.readAllStandardError().toStdString();

        const unsigned long window = desktop.windowOf(app.processId());
        ASSERT_NE(window, 0u);
        // The window manager frames the window after it shows; the app fits it then.
        test::VirtualDesktop::Placed placed;
        for (const QDeadlineTimer deadline(kProcessDeadlineMs); !deadline.hasExpired(); QThread::msleep(20)) {
            placed = desktop.placement(window);
            if (placed.frame.top() > 0 && desktop.workArea().contains(placed.outer())) break;
        }
        EXPECT_GT(placed.frame.top(), 0) << "no title bar";
        EXPECT_TRUE(desktop.workArea().contains(placed.outer()))
            << "the window with its frame at " << placed.outer().x() << "," << placed.outer().y() << " "
            << placed.outer().width() << "x" << placed.outer().height();
        const QSize room = desktop.workArea().size().shrunkBy(placed.frame);
        EXPECT_EQ(placed.client.size(), c.shorterThanThePhone ? QSize(393, room.height()) : QSize(393, 852));

        if (c.shorterThanThePhone) {
            const QPoint button = continueButtonIn(placed.client.size());
            EXPECT_TRUE(QRect(QPoint(0, 0), placed.client.size()).contains(button));
            for (int page = 1; page <= 4; ++page) ASSERT_TRUE(desktop.clickIn(window, button)) << "click " << page;
            EXPECT_TRUE(test::readUntil(app, out, [](const QByteArray& o) { return o.contains("===> HomeViewController did appear"); }))
                << out.toStdString();
        }
        ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
        EXPECT_TRUE(app.waitForFinished(kProcessDeadlineMs));
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(runtime);
    }
}
