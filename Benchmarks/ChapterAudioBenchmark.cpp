#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <ctime>
#include <cmath>

#include "Audio/AudioTrack.h"
#include "Rx/SharedSchedulers.h"
#include "Rx/VirtualTimeScheduler.h"
#include "Services/AudioFileService.h"
#include "Services/AudioPlayerService.h"
#include "Support/Core/LongMp3.h"

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

// A data folder holding one 60-minute chapter, "b_long", and the player at rest.
struct LongChapter {
    fs::path home;
    double seconds = 0;
    LongChapter() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        home = fs::temp_directory_path() / ("vireloom-bench-" + std::to_string(std::random_device{}()));
        ::setenv("VIRELOOM_HOME", home.c_str(), 1);
        setSharedSchedulers(makeSharedSchedulers(std::make_shared<VirtualTimeScheduler>(1'700'000'000.0)));
        AudioFileService::shared().createAudioFolderIfNeeded();
        seconds = test::writeLongMp3(*AudioFileService::shared().audioFolderURL() / "b_long", 60);
    }
    ~LongChapter() {
        AudioPlayerService::shared().stopAudio();
        std::error_code ec;
        fs::remove_all(home, ec);
    }
};

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

}  // namespace

// Load a 60-minute chapter and start it, as the reader does on the main thread. Reported time is the
// main thread's wall time for the two calls; `added_MB` is the resident memory the playing chapter
// adds once its decoder has filled its buffer and scanned the file.
static void BM_LoadAndStartLongChapter(benchmark::State& state) {
    LongChapter chapter;
    auto& player = AudioPlayerService::shared();
    // The output and the decoder library once, as after the app's first sound.
    player.loadAudio(std::string("b_long"));
    player.stopAudio();
    double addedMb = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        const double cpuBefore = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        player.loadAudio(std::string("b_long"));
        player.playAudio();
        const auto end = std::chrono::steady_clock::now();
        cpuMs = std::max(cpuMs, threadCpuMs() - cpuBefore);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!player.isPlaying.value()) state.SkipWithError("the chapter did not start");
        // Let the decoder fill its buffer and finish its scan, then look at memory.
        player.player->waitUntilReady(10);
        for (int i = 0; i < 50 && std::abs(player.player->duration() - chapter.seconds) > 0.1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        addedMb = std::max(addedMb, residentMegabytes() - before);
        player.stopAudio();
    }
    state.counters["chapter_min"] = chapter.seconds / 60;
    state.counters["main_cpu_ms"] = cpuMs;
    state.counters["added_MB"] = addedMb;
}
BENCHMARK(BM_LoadAndStartLongChapter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Seek a playing 60-minute chapter to 45:00: time until audio from there is decoded and ready to play.
static void BM_SeekLongChapterTo45Minutes(benchmark::State& state) {
    LongChapter chapter;
    auto& player = AudioPlayerService::shared();
    player.loadAudio(std::string("b_long"));
    player.playAudio();
    player.player->waitUntilReady(10);
    for (auto _ : state) {
        player.seek(5 * 60);
        player.player->waitUntilReady(10);
        const auto start = std::chrono::steady_clock::now();
        player.seek(45 * 60);
        const bool ready = player.player->waitUntilReady(10);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!ready) state.SkipWithError("no audio after the seek");
    }
    state.counters["duration_min"] = player.duration.value() / 60;
    player.stopAudio();
}
BENCHMARK(BM_SeekLongChapterTo45Minutes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
