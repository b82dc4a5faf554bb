#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>

#include "Support/Core/TestEnvironment.h"
#include "Support/Ui/ProcessOutput.h"

using vireloom::test::kProcessDeadlineMs;
using vireloom::test::readUntil;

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
    ::kill(static_cast<pid_t>(app.processId()), SIGTERM);
    ASSERT_TRUE(app.waitForFinished(kProcessDeadlineMs));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0);
}
}  // namespace

TEST(AppExecutable, StartsHeadlessAndQuitsCleanlyOnTerminate) {
    auto home = vireloom::test::makeTempFolder("vireloom-app");
    QProcess app;
    app.setProcessEnvironment(appEnvironment(home));
    app.start(VIRELOOM_APP_PATH, {});
    ASSERT_TRUE(app.waitForStarted(kProcessDeadlineMs));
    // Once the first screen has appeared the event loop runs (and the signal handler is in place,
    // installed before it): then it is asked to quit.
    QByteArray out;
    ASSERT_TRUE(readUntil(app, out, [](const QByteArray& o) { return o.contains("===> RootViewController did appear"); }))
        << out.toStdString() << app.readAllStandardError().toStdString();
    ASSERT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().toStdString();
    terminateCleanly(app);
    std::filesystem::remove_all(home);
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
    ::kill(static_cast<pid_t>(backend.processId()), SIGTERM);
    EXPECT_TRUE(backend.waitForFinished(kProcessDeadlineMs));
    std::filesystem::remove_all(home);
}
#endif
