// Measures what the app costs at rest: launches it in this process over a fresh data folder, waits for
// Home, plays a chapter and three noises for a few seconds, stops them, lets the app settle, then
// reads this process's CPU time from /proc over 30 s with the event loop running. Prints the share
// of one core and whether the audio output is still open.
//
//   QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy build/vireloom-idle-cpu [seconds]

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

#include "AppDelegate/AppDelegate.h"
#include "Audio/AudioDevice.h"
#include "Framework/NavigationController.h"
#include "Framework/QtMainScheduler.h"
#include "Framework/Window.h"
#include "Io/Bundle.h"
#include "Platform/LaunchPause.h"
#include "Services/AudioFileService.h"
#include "Services/AudioPlayerService.h"
#include "Services/MultiAudioService.h"
#include "Services/UserDefaultService.h"
#include "Views/Home/HomeViewController.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

// utime + stime of this process, in seconds.
double cpuSeconds() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int threadCount() {
    int n = 0;
    for ([[maybe_unused]] auto& entry : fs::directory_iterator("/proc/self/task")) ++n;
    return n;
}

bool homeOnTop(AppDelegate& delegate) {
    auto* top = delegate.window ? delegate.window->topMostViewController() : nullptr;
    if (auto* nav = dynamic_cast<NavigationController*>(top)) top = nav->topViewController();
    return dynamic_cast<HomeViewController*>(top) != nullptr && top->isVisible();
}

// Runs the event loop for `ms` milliseconds.
void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const fs::path home = fs::temp_directory_path() / ("vireloom-idle-" + std::to_string(::getpid()));
    fs::create_directories(home);
    ::setenv("VIRELOOM_HOME", home.c_str(), 1);

    QApplication app(argc, argv);
    installQtSchedulers();
    LaunchPause::setEnabled(false);
    // A returning user: no onboarding, no guided tour.
    UserDefaultService::shared().setIsFirstLaunch(false);
    UserDefaultService::shared().setIsShowGuide(false);

    AppDelegate delegate;
    delegate.didFinishLaunching();
    for (int i = 0; i < 200 && !homeOnTop(delegate); ++i) runFor(100);
    if (!homeOnTop(delegate)) {
        std::fprintf(stderr, "Home did not appear\n");
        return 1;
    }

    // A chapter and three noises, heard for a few seconds and stopped.
    std::ifstream chapter(*Bundle::main().path("chapter_0", "mp3"), std::ios::binary);
    AudioFileService::shared().saveAudio({std::istreambuf_iterator<char>(chapter), std::istreambuf_iterator<char>()},
                                         "idle_c0");
    auto& player = AudioPlayerService::shared();
    player.loadAudio(std::string("idle_c0"));
    player.playAudio();
    std::vector<NoiseModel> noises(3);
    noises[0].audio = "rain";
    noises[1].audio = "bird";
    noises[2].audio = "bon_fire";
    for (auto& n : noises) n.volume = 0.5f;
    MultiAudioService::shared().playNoises(noises, true);
    runFor(3000);
    const bool played = player.isPlaying.value() && AudioDevice::isActive();
    player.stopAudio();
    MultiAudioService::shared().stopAllNoises();
    runFor(static_cast<int>(AudioDevice::kIdleSeconds * 1000) + 2000);  // the output's grace period

    const int threads = threadCount();
    const double before = cpuSeconds();
    runFor(seconds * 1000);
    const double used = cpuSeconds() - before;
    std::printf("played: %s\nhome on top: %s\naudio output open after stop: %s\nthreads at rest: %d\n"
                "cpu at rest: %.3f s over %d s = %.2f %% of a core\n",
                played ? "yes" : "no", homeOnTop(delegate) ? "yes" : "no", AudioDevice::isActive() ? "yes" : "no",
                threads, used, seconds, used / seconds * 100.0);
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}
