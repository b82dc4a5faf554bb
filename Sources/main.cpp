#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AppDelegate/AppDelegate.h"
#include "Desktop/AppIcons.h"
#include "Desktop/ApplicationState.h"
#include "Desktop/ScreenBrightness.h"
#include "Desktop/SingleInstance.h"
#include "Desktop/StartRefusal.h"
#include "Desktop/UnixSignalQuit.h"
#include "Framework/QtMainScheduler.h"
#include "Framework/Window.h"
#include "Io/AppPaths.h"
#include "Io/Bundle.h"
#include "Io/DataFolderLock.h"
#include "Platform/Console.h"
#include "Platform/LaunchPause.h"
#include "Services/AudioPlayerService.h"
#include "Services/StoreOpening.h"
#include "Services/UserDefaultService.h"

int main(int argc, char** argv) {
    // The data folder, checked before anything looks at it or in it, and its links resolved; before Qt
    // too, which makes its runtime folder in the temporary folder when XDG_RUNTIME_DIR is not set. A start
    // that has no data folder says why, in a window too where one can be seen, and writes nothing in the
    // folder (nor anywhere, where no window can be seen).
    const auto dataFolder = vireloom::AppPaths::findDataFolder();
    if (!dataFolder.problem.empty()) {
        const QString folder = QString::fromStdString(dataFolder.path.string());
        return vireloom::StartRefusal::refuseBeforeQt(
            dataFolder.diskFull
                ? "the disk is full: the app cannot make its data folder " + folder + ". Free some space and start the app again."
                : "the app has no data folder: " + QString::fromStdString(dataFolder.problem) +
                      ". Set VIRELOOM_HOME to a folder of your own and start the app again.",
            4, argc, argv);
    }

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    vireloom::installQtSchedulers();

    // Test-only switch: the tests that start this executable skip launch's one-second pause.
    if (const char* skip = std::getenv("VIRELOOM_SKIP_LAUNCH_PAUSE"); skip && std::strcmp(skip, "1") == 0)
        vireloom::LaunchPause::setEnabled(false);

    // A deep link is the first argument, taken as typed (Qt has removed its own options by now).
    const std::string deepLink = argc > 1 ? argv[1] : "";

    // One app per data folder: when it already runs, it takes the link (and comes to the front).
    vireloom::SingleInstance instance(QString::fromStdString(dataFolder.path.string()));
    const auto started = instance.start(QString::fromStdString(deepLink));
    if (started == vireloom::SingleInstance::Start::handedOver) return 0;
    // One writer per data folder, also when the hand-over could not happen (no session bus, or an app
    // holding the name that does not answer): a second app would undo the first one's changes. A start
    // that cannot take the lock at all cannot tell whether another app writes there, so it does not run.
    // Never let go before the process has ended, every thread of it: a stopped check or salvage may
    // still be winding down after the main function has returned. The kernel frees it then.
    static auto& folderLock = *new vireloom::DataFolderLock(dataFolder.path);
    // A start that does not run lets the folder's name go before it says why, so that it answers no later
    // start: one made once the person has done what the refusal says (while its window still shows) owns
    // the name itself and opens the app.
    const auto refuse = [&instance](const QString& words, int status) {
        instance.release();
        return vireloom::StartRefusal::refuse(words, status);
    };
    // This start owns the folder's bus name, yet the folder is held: its app has let the name go as it
    // ends, or runs in another session (on another bus, or none), out of this start's reach. The app says
    // which in its lock file. An ending one is waited for: it ends within a second (the limit leaves a busy
    // machine room). So is one that has said nothing, for as long as it says nothing: an app ending on a
    // disk that had no room for its word (a newcomer's full disk) cannot say so; one that has only just
    // taken the folder in another session soon says it runs. Where the holder's word cannot be read or
    // trusted (half a line, an app in another pid namespace, as a sandbox runs it), the start cannot tell,
    // and says so at once.
    const QString folder = QString::fromStdString(dataFolder.path.string());
    if (folderLock.takenByAnother() && started == vireloom::SingleInstance::Start::first) {
        using Holder = vireloom::DataFolderLock::Holder;
        auto holder = folderLock.holder();
        if (holder == Holder::ending || holder == Holder::silent) {
            if (holder == Holder::ending)
                std::fprintf(stderr, "vireloom: the app on the data folder %s is ending; this start opens once it has ended.\n",
                             dataFolder.path.c_str());
            else
                std::fprintf(stderr,
                             "vireloom: the app on the data folder %s has not said whether it runs or is ending; this start "
                             "opens if it ends.\n",
                             dataFolder.path.c_str());
            folderLock.waitForHolder(std::chrono::seconds(30), [&holder] {
                holder = folderLock.holder();
                return holder == Holder::ending || holder == Holder::silent;
            });
        }
        if (folderLock.takenByAnother() && holder != Holder::ending) {
            // Running there, or it cannot tell: either way the app there is out of this start's reach.
            const QString there = "the data folder " + folder + " in another session";
            return refuse(
                (holder == Holder::running
                     ? "the app is already running on " + there + ", which this start cannot reach."
                     : "the app may already be running on " + there +
                           ": this start cannot read what the app holding the folder says of itself.") +
                    " Switch to that session, or close the app there before starting it again.",
                3);
        }
    }
    if (folderLock.takenByAnother())
        return refuse("the app is already running on the data folder " + folder +
                          ". Switch to that window, or close it before starting the app again.",
                      3);
    // A folder that cannot be written and holds no lock file needs none: no app of this user can write
    // there, and the store opens read-only.
    if (folderLock.readOnlyFolder()) {
        std::fprintf(stderr, "vireloom: the data folder %s cannot be written: the app opens it read-only.\n",
                     dataFolder.path.c_str());
    } else if (folderLock.diskFull()) {
        // A newcomer's folder, as the lock file is made on the first start. Not run without the lock: its
        // store, which the disk could not make either, would write what it holds once there is room, beside
        // a later start that then takes the lock.
        return refuse("the disk is full: the app cannot make its lock file in the data folder " + folder +
                          ", and it does not start without it. Free some space and start the app again.",
                      4);
    } else if (!folderLock.held()) {
        return refuse(
            "the app cannot lock the data folder " + folder + ": " + QString::fromStdString(folderLock.problem()) +
                ". It does not start without the lock, since another app could be writing there; remove or mend "
                "that, or set VIRELOOM_HOME to another folder.",
            4);
    }

    // Ending, the app says so before it lets its bus name go (after the main loop), so a start that then
    // owns the name waits for it rather than take it for an app running in another session.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { folderLock.markEnding(); });

    // From here a SIGTERM or SIGINT ends the app as a close does; before, it ends a start that has
    // touched nothing (one waiting for an ending app included).
    vireloom::UnixSignalQuit signalQuit;

    if (!vireloom::Bundle::main().path("AppInfo.json"))
        std::fprintf(stderr, "vireloom: no resources in %s; set VIRELOOM_RESOURCES to the resources folder\n",
                     vireloom::Bundle::main().resourcesDir().c_str());

    // Before anything opens the settings store, which reads the brightness when it is made.
    auto brightness = vireloom::ScreenBrightness::install();

    vireloom::AppDelegate delegate;
    delegate.fitsWindowToScreen = true;
    delegate.didFinishLaunching();
    brightness->attach(delegate.window.get());
    // The icon chosen in the settings comes back on every start, once the settings store is open.
    vireloom::StoreOpening::shared().whenOpen([] {
        vireloom::AppIcons::restoreChosenIcon(QString::fromStdString(vireloom::UserDefaultService::shared().logoApp()));
    });

    vireloom::ApplicationState state(delegate.window.get());
    state.didBecomeActive = [&delegate] { delegate.applicationDidBecomeActive(); };
    state.didEnterBackground = [&delegate] { delegate.applicationDidEnterBackground(); };

    // A link at launch and a link handed over by a later start are handled alike.
    if (!deepLink.empty()) delegate.openDeepLink(deepLink, "at launch");
    instance.setLinkHandler([&delegate](const QString& link) {
        if (!link.isEmpty()) delegate.openDeepLink(link.toStdString(), "from another start");
        QWidget* window = delegate.window.get();
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
        vireloom::Console::log("===> Window raised for another start");
    });
    const int status = QApplication::exec();
    // Ending: a later start now waits for this app's lock rather than handing its link to an app that
    // can no longer open it.
    instance.release();
    // A chapter's decoder threads end by themselves once their stream is let go; let go of it while the
    // main loop they report to still exists.
    vireloom::AudioPlayerService::shared().stopAudio();
    // A store still opening is stopped rather than waited for: nothing has been read or written through it.
    // So are the library's load and the store's whole check: what they read is not needed any more.
    vireloom::StoreOpening::shared().stop();
    // A change that returned is on disk before the process ends (after the store's opening, when the app
    // is closed while it runs).
    vireloom::UserDefaultService::shared().flushLibraryWrites();
    // Changes held for a full disk are written once more, at once: room may have come back since the
    // last try, timed by the main loop that has ended. What still cannot be saved is said on the console.
    if (const auto unsaved = vireloom::UserDefaultService::shared().writeHeldAtEnd())
        std::fprintf(stderr, "vireloom: %s\n", unsaved->c_str());
    // The service lives to the process's end, never destroyed: its file is closed here, and a private
    // copy read in its place removed.
    vireloom::UserDefaultService::shared().keyValueStore().closeAtQuit();
    return status;
}
