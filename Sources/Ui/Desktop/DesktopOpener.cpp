/*
 * Hands allowed links to the desktop unless a test Recorder is alive or the no-open environment
 * variable is set, and asks xdg-mime whether a scheme has a program. Each Recorder makes itself
 * the one global recorder when built; one that a newer Recorder replaced leaves the pointer alone
 * when it dies.
 */
#include "DesktopOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <map>

namespace vireloom {

namespace {
DesktopOpener::Recorder* gRecorder = nullptr;
}  // namespace

DesktopOpener::Recorder::Recorder(bool answer) : answer(answer) { gRecorder = this; }
DesktopOpener::Recorder::~Recorder() {
    if (gRecorder == this) gRecorder = nullptr;
}

bool DesktopOpener::isAllowed(const QUrl& url) {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

bool DesktopOpener::open(const QUrl& url) {
    if (!isAllowed(url)) return false;
    if (gRecorder) {
        gRecorder->urls.push_back(url);
        return gRecorder->answer;
    }
    // Test processes set this so that nothing they do can start a browser or a mail program.
    if (qEnvironmentVariableIsSet("VIRELOOM_NO_DESKTOP_OPEN")) return false;
    return QDesktopServices::openUrl(url);
}

bool DesktopOpener::hasHandlerFor(const QString& scheme) {
    // Answers are kept per scheme for the life of the process, a false one and a query that timed
    // out after two seconds included.
    static std::map<QString, bool> known;
    if (auto it = known.find(scheme); it != known.end()) return it->second;
    bool found = false;
    if (!qEnvironmentVariableIsSet("VIRELOOM_NO_DESKTOP_OPEN")) {
        QProcess query;
        query.start("xdg-mime", {"query", "default", "x-scheme-handler/" + scheme});
        if (query.waitForFinished(2000) && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0)
            found = !query.readAllStandardOutput().trimmed().isEmpty();
    }
    known[scheme] = found;
    return found;
}

}  // namespace vireloom
