#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <string>

#include "AppDelegate/AppDelegate.h"
#include "Platform/AppIcons.h"
#include "Platform/ApplicationState.h"
#include "Platform/LaunchPause.h"
#include "Platform/QtMainScheduler.h"
#include "Platform/ScreenBrightness.h"
#include "Platform/UnixSignalQuit.h"
#include "Platform/Window.h"
#include "Services/UserDefaultService.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    vireloom::installQtSchedulers();
    vireloom::UnixSignalQuit signalQuit;

    // Test-only switch: the tests that start this executable skip launch's one-second pause.
    if (const char* skip = std::getenv("VIRELOOM_SKIP_LAUNCH_PAUSE"); skip && std::strcmp(skip, "1") == 0)
        vireloom::LaunchPause::setEnabled(false);

    // Before anything opens the settings store, which reads the brightness when it is made.
    auto brightness = vireloom::ScreenBrightness::install();

    // A deep link is the first argument, taken as typed (Qt has removed its own options by now).
    const std::string deepLink = argc > 1 ? argv[1] : "";

    vireloom::AppDelegate delegate;
    delegate.didFinishLaunching();
    brightness->attach(delegate.window.get());
    // The icon chosen in the settings comes back on every start.
    vireloom::AppIcons::restoreChosenIcon(QString::fromStdString(vireloom::UserDefaultService::shared().logoApp()));

    vireloom::ApplicationState state(delegate.window.get());
    state.didBecomeActive = [&delegate] { delegate.applicationDidBecomeActive(); };
    state.didEnterBackground = [&delegate] { delegate.applicationDidEnterBackground(); };

    if (!deepLink.empty()) delegate.openURL(deepLink);
    const int status = QApplication::exec();
    // A change that returned is on disk before the process ends.
    vireloom::UserDefaultService::shared().flushLibraryWrites();
    return status;
}
