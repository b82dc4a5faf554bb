#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Audio/AudioTrack.h"
#include "Io/Bundle.h"
#include "Rx/SharedSchedulers.h"
#include "Rx/VirtualTimeScheduler.h"
#include "Services/AudioFileService.h"
#include "Services/AudioPlayerService.h"
#include "Support/Core/LongMp3.h"

// Chapter audio as the reader drives it on the main thread, with a 60-minute chapter whose length the
// decoder has to find by scanning every frame header (about half a second of work): loading and
// starting it, stopping it 30 ms after the start, switching chapters a tenth of a second apart, and
// seeking while the scan runs. Each is measured on the calling (main) thread and held to its floor in
// the same run: the same step with a one-minute chapter, whose scan is over at once, or for the seek,
// the same seek once the scan has ended.

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// A data folder holding two 60-minute chapters, "b_long" and "b_long2", and two one-minute ones,
// "b_short" and "b_short2", and the player at rest.
struct Chapters {
    fs::path home;
    double seconds = 0;
    Chapters() {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        home = fs::temp_directory_path() / ("vireloom-bench-" + std::to_string(std::random_device{}()));
        ::setenv("VIRELOOM_HOME", home.c_str(), 1);
        setSharedSchedulers(makeSharedSchedulers(std::make_shared<VirtualTimeScheduler>(1'700'000'000.0)));
        auto& files = AudioFileService::shared();
        files.createAudioFolderIfNeeded();
        const fs::path folder = *files.audioFolderURL();
        seconds = test::writeLongMp3(folder / "b_long", 60);
        fs::copy_file(folder / "b_long", folder / "b_long2");
        test::writeLongMp3(folder / "b_short", 1);
        fs::copy_file(folder / "b_short", folder / "b_short2");
        // The output and the decoder library once, as after the app's first sound.
        auto& player = AudioPlayerService::shared();
        player.loadAudio(std::string("b_short"));
        player.stopAudio();
    }
    ~Chapters() {
        AudioPlayerService::shared().stopAudio();
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    // Loads the chapter `name` and starts it, as the reader does.
    static void start(const std::string& name) {
        auto& player = AudioPlayerService::shared();
        player.loadAudio(name);
        player.playAudio();
    }
    // Whether the loaded chapter's scan has not ended yet.
    static bool scanning() {
        auto& player = AudioPlayerService::shared();
        return player.player && !player.player->durationIsExact();
    }
    // Until the loaded chapter's scan has ended (two seconds at most).
    static void waitForScan() {
        for (int i = 0; i < 100 && scanning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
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

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

// Per-iteration figures of the calling thread, reported as median, 95th percentile and worst.
struct Figures {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    void add(benchmark::State& state, double wall, double cpu) {
        wallMs.push_back(wall);
        cpuMs.push_back(cpu);
        state.SetIterationTime(wall / 1e3);
    }
    void report(benchmark::State& state) const {
        state.counters["main_p50_ms"] = percentile(wallMs, 0.5);
        state.counters["main_p95_ms"] = percentile(wallMs, 0.95);
        state.counters["main_max_ms"] = percentile(wallMs, 1.0);
        state.counters["main_cpu_p95_ms"] = percentile(cpuMs, 0.95);
    }
};

// Runs `step` on the calling thread and adds its wall and CPU time to `figures`.
template <typename Step>
void measure(benchmark::State& state, Figures& figures, Step step) {
    const double cpuBefore = threadCpuMs();
    const auto start = Clock::now();
    step();
    const double wall = msSince(start);
    figures.add(state, wall, threadCpuMs() - cpuBefore);
}

const char* firstOf(benchmark::State& state) { return state.range(0) ? "b_long" : "b_short"; }
const char* secondOf(benchmark::State& state) { return state.range(0) ? "b_long2" : "b_short2"; }

void chapterArgs(benchmark::internal::Benchmark* b) {
    b->ArgName("long")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

// Load a chapter and start it, as the reader does on the main thread (long:0 is the one-minute floor).
// `added_MB` is the resident memory the playing chapter adds once its decoder has filled its buffer
// and scanned the file.
static void BM_LoadAndStartChapter(benchmark::State& state) {
    Chapters chapters;
    auto& player = AudioPlayerService::shared();
    Figures figures;
    double addedMb = 0;
    for (auto _ : state) {
        const double before = residentMegabytes();
        measure(state, figures, [&] { Chapters::start(firstOf(state)); });
        if (!player.isPlaying.value()) state.SkipWithError("the chapter did not start");
        // Let the decoder fill its buffer and finish its scan, then look at memory.
        player.player->waitUntilReady(10);
        Chapters::waitForScan();
        addedMb = std::max(addedMb, residentMegabytes() - before);
        player.stopAudio();
    }
    figures.report(state);
    state.counters["added_MB"] = addedMb;
}
BENCHMARK(BM_LoadAndStartChapter)->Apply(chapterArgs)->Iterations(40);

// Stop a chapter 30 ms after starting it, while the long one's scan is under way: the main thread's
// time for the stop. `scanning` is the share of stops that came during the scan.
static void BM_StopChapter30msAfterStart(benchmark::State& state) {
    Chapters chapters;
    auto& player = AudioPlayerService::shared();
    Figures figures;
    int scanning = 0;
    for (auto _ : state) {
        Chapters::start(firstOf(state));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (Chapters::scanning()) ++scanning;
        measure(state, figures, [&] { player.stopAudio(); });
    }
    figures.report(state);
    state.counters["scanning"] = static_cast<double>(scanning) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StopChapter30msAfterStart)->Apply(chapterArgs)->Iterations(30);

// Next then Previous a tenth of a second apart: each switch loads and starts the other chapter while
// the one before is in its first tenth of a second. Every switch counts as one figure.
static void BM_SwitchChaptersTenthOfASecondApart(benchmark::State& state) {
    Chapters chapters;
    auto& player = AudioPlayerService::shared();
    Figures figures;
    for (auto _ : state) {
        Chapters::start(firstOf(state));
        for (const char* name : {secondOf(state), firstOf(state)}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            measure(state, figures, [&] { Chapters::start(name); });
        }
        player.stopAudio();
    }
    figures.report(state);
}
BENCHMARK(BM_SwitchChaptersTenthOfASecondApart)->Apply(chapterArgs)->Iterations(15);

// Seek a playing 60-minute chapter to 45:00, 30 ms after starting it, while its scan runs (during:1),
// or once the scan has ended (during:0, the floor): time until audio from there is decoded and ready
// to play. `scanning` is the share of seeks answered before the scan ended.
static void BM_SeekLongChapterTo45Minutes(benchmark::State& state) {
    Chapters chapters;
    auto& player = AudioPlayerService::shared();
    const bool during = state.range(0) != 0;
    Figures figures;
    int scanning = 0;
    for (auto _ : state) {
        Chapters::start("b_long");
        if (during) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        } else {
            Chapters::waitForScan();
        }
        bool ready = false;
        measure(state, figures, [&] {
            player.seek(45 * 60);
            ready = player.player->waitUntilReady(10);
        });
        if (during && Chapters::scanning()) ++scanning;
        if (!ready) state.SkipWithError("no audio after the seek");
        player.stopAudio();
    }
    figures.report(state);
    state.counters["scanning"] = static_cast<double>(scanning) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SeekLongChapterTo45Minutes)
    ->ArgName("during")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Load a 60-minute chapter whose audio is followed by a long run of tags, as the reader does on the
// main thread: 2 MB of APE tags whose footers give wrong sizes (tags:1), 16,000 Lyrics3v2 tags
// (tags:2), 2 MB of APE footers announcing headers that are not there (tags:3), 2 MB of APE tags with
// pictures (tags:4), 2 MB of APE footers that each give the size and count of the same items (tags:5),
// 8 MB of such lone footers, more than is read of a file's end (tags:6), or none (tags:0, the floor).
// The run is read once, from the end. Later loads reuse the memory the one before let go of:
// `first_ms` and `first_cpu_ms` are the first load's, as a chapter opened once costs.
static void BM_LoadChapterFollowedByTags(benchmark::State& state) {
    Chapters chapters;
    auto& player = AudioPlayerService::shared();
    const fs::path folder = *AudioFileService::shared().audioFolderURL();
    test::Mp3Layout layout;
    if (state.range(0) == 1) layout.moreTags = test::apeTagsWithWrongSizes(32'768);
    if (state.range(0) == 2) layout.moreTags = test::lyrics3Tags(16'000);
    if (state.range(0) == 3) layout.moreTags = test::apeFootersAlone(65'536);
    if (state.range(0) == 4) layout.moreTags = test::apeTags(16, 128 * 1024);
    if (state.range(0) == 5) layout.moreTags = test::apeFootersOverTheSameItems(2 << 20);
    if (state.range(0) == 6) layout.moreTags = test::apeFootersAlone(262'144);
    test::writeLongMp3(folder / "b_tagged", 60, layout);
    Figures figures;
    for (auto _ : state) {
        measure(state, figures, [&] { player.loadAudio(std::string("b_tagged")); });
        if (!player.isLoaded()) state.SkipWithError("the chapter did not load");
        player.stopAudio();
    }
    figures.report(state);
    state.counters["first_ms"] = figures.wallMs.front();
    state.counters["first_cpu_ms"] = figures.cpuMs.front();
    state.counters["main_cpu_p50_ms"] = percentile(figures.cpuMs, 0.5);
}
BENCHMARK(BM_LoadChapterFollowedByTags)
    ->ArgName("tags")
    ->DenseRange(0, 6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
