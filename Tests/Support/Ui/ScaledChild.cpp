/*
 * Re-runs the current Google Test test in child processes of the same binary with QT_SCALE_FACTOR
 * set. A marker variable tells a child it is one, so expectPassesAtLargerScales returns at once
 * there instead of spawning further children. passesAtScale collects the child's merged output and
 * judges its result.
 */
#include "ScaledChild.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include "Support/Ui/ProcessOutput.h"

namespace vireloom::test {

namespace {
constexpr const char* kChildVariable = "VIRELOOM_TEST_SCALED_CHILD";
}

bool inScaledChild() { return qEnvironmentVariableIsSet(kChildVariable); }

bool passesAtScale(double scale, QByteArray& log) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test there is no test to name in the filter.
    if (!test) return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCALE_FACTOR", QString::number(scale));
    environment.insert(kChildVariable, "1");
    QProcess child;
    child.setProcessEnvironment(environment);
    // Merged channels put the child's error output into the log as well.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
    // The predicate never holds, so this reads until the child exits or the deadline passes.
    readUntil(child, log, [](const QByteArray&) { return false; });
    // A child still running after the deadline fails; the PASSED line is also required because a
    // filter matching no test still exits with 0.
    return child.state() == QProcess::NotRunning && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
           log.contains("[  PASSED  ] 1 test");
}

void expectPassesAtLargerScales() {
    // Without this guard each child would start children of its own.
    if (inScaledChild()) return;
    for (double scale : {1.5, 2.0}) {
        QByteArray log;
        EXPECT_TRUE(passesAtScale(scale, log)) << "at " << scale << ":\n" << log.toStdString();
    }
}

}  // namespace vireloom::test
