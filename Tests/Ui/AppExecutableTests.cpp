#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>

#include "Support/Core/TestEnvironment.h"

TEST(AppExecutable, StartsHeadlessAndQuitsCleanlyOnTerminate) {
    auto home = vireloom::test::makeTempFolder("vireloom-app");
    QProcess app;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("VIRELOOM_HOME", QString::fromStdString(home.string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    app.setProcessEnvironment(env);
    app.start(VIRELOOM_APP_PATH, {});
    ASSERT_TRUE(app.waitForStarted(10000));
    // Give the event loop time to come up, then ask it to quit.
    app.waitForFinished(1500);
    ASSERT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
    std::filesystem::remove_all(home);
}
