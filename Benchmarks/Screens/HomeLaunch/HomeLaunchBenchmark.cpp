// Home's first build at launch: the main thread's passes (outermost events) once the window shows, from
// a fresh process each time, as a returning user's start meets them (headless, QT_QPA_PLATFORM=offscreen).
//
//   [VIRELOOM_HOME_LAUNCH_DATA=FOLDER] vireloom_home_launch_benchmark [--benchmark_filter=...]
//
// EmptyStart          the floor: the start over an empty library (Home's room, its strip of stored
//                     suggestions, an empty shelf) until Home shows, its suggestions are in and 1 s more
// LibraryStart/N      the same over a library of N books; a small one is in before Home opens, a large
//                     one loads for seconds and arrives on Home's shelf after it has shown. Each iteration
//                     is a pair of starts, the empty one first, so that both meet the machine as it is then.
// Each start is one fresh process (fonts, pictures and every cache cold, as at a real start) and its
// time is the main thread's longest pass in CPU time (what other work on a shared machine does not
// stretch): longest_cpu_ms is the median over the iterations, longest_cpu_max_ms the largest, longest_ms
// and longest_max_ms the same by the wall clock; passes_over_frame counts the passes over 16 ms;
// x_empty is the median of each pair's ratio to its empty start.
// At the end a table gives each start's longest pass beside the empty starts of its pairs, and the
// median of the pairs' ratios (the goal: under 16 ms and at most 1.2 times the empty start).
//
//   vireloom_home_launch_benchmark child FOLDER   one start over FOLDER; prints the longest pass
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../SampleLibrary.h"
#include "../BenchmarkRun.h"
#include "../HomeSettled.h"
#include "../TimingApplication.h"
#include "AppDelegate/AppDelegate.h"
#include "Framework/QtMainScheduler.h"
#include "Models/BookSearchModel.h"
#include "Platform/LaunchPause.h"
#include "Services/UserDefaultService.h"

using namespace vireloom;
using bench::Clock;
using bench::msBetween;
using bench::runUntil;
using bench::TimingApplication;

namespace {

constexpr int kSuggestions = 100;
std::string self;
std::filesystem::path work;

std::vector<BookSearchModel> makeSuggestions(int n) {
    std::vector<BookSearchModel> books;
    for (int i = 0; i < n; ++i)
        books.push_back({"Suggested Book Number " + std::to_string(i + 1), "", "Author " + std::to_string(i % 97), {}});
    return books;
}

// A returning user's data folder with `books` books and stored suggestions, made once per size.
std::string preparedFolder(int books) {
    const auto folder = work / ("books-" + std::to_string(books));
    if (std::filesystem::exists(folder / "prepared")) return folder.string();
    std::filesystem::create_directories(folder);
    UserDefaultService settings(folder.string());
    // The sample library's books with chapters of a short text: the shelf shows titles, authors and
    // covers only, and a large library is quicker to make and load.
    settings.setLibrary(bench::makeLibrary(books, std::string(600, 'x')));
    settings.setSuggestionBook(makeSuggestions(kSuggestions));
    settings.setIsFirstLaunch(false);
    settings.setIsFirstOpen(false);
    settings.setIsShowGuide(false);
    settings.setIsSetExampleBook(false);
    std::ofstream(folder / "prepared") << books;
    return folder.string();
}

// One start in a fresh process.
struct Pass {
    double cpuMs = 0;
    double wallMs = 0;
    int overFrame = 0;
    std::string what;
    bool ok = false;
};

Pass runChild(const std::string& folder) {
    Pass pass;
    const std::string command = "'" + self + "' child '" + folder + "' 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return pass;
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        char what[400] = {};
        if (std::sscanf(line, "longest_pass cpu %lf wall %lf over_frame %d %399[^\n]", &pass.cpuMs, &pass.wallMs,
                        &pass.overFrame, what) >= 3) {
            pass.what = what;
            pass.ok = true;
        }
    }
    if (::pclose(out) != 0) pass.ok = false;
    return pass;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    double cpu = 0, cpuMax = 0, wall = 0, wallMax = 0;
    double emptyCpu = 0;  // the median of the paired empty starts
    double ratio = 0;  // the median of the pairs' ratios
    std::string what;
};
std::map<int, Figures> figures;  // by books; 0 is the empty start

// Runs the iterations, each one start over `books` books, after one over the empty library when `paired`.
void start(benchmark::State& state, int books, bool paired) {
    const std::string folder = preparedFolder(books);
    const std::string emptyFolder = paired ? preparedFolder(0) : std::string();
    std::vector<double> cpu, wall, emptyCpu, ratios;
    int over = 0;
    std::string what;
    for (auto _ : state) {
        const Pass empty = paired ? runChild(emptyFolder) : Pass{};
        const Pass pass = runChild(folder);
        if (!pass.ok || (paired && !empty.ok)) {
            state.SkipWithError("the start did not settle");
            break;
        }
        cpu.push_back(pass.cpuMs);
        wall.push_back(pass.wallMs);
        over += pass.overFrame;
        what = pass.what;
        if (paired) {
            emptyCpu.push_back(empty.cpuMs);
            ratios.push_back(pass.cpuMs / empty.cpuMs);
        }
        state.SetIterationTime(pass.cpuMs / 1e3);
    }
    if (cpu.empty()) return;
    Figures f{median(cpu), *std::max_element(cpu.begin(), cpu.end()), median(wall),
              *std::max_element(wall.begin(), wall.end()), paired ? median(emptyCpu) : median(cpu),
              paired ? median(ratios) : 1.0, what};
    figures[books] = f;
    state.counters["longest_cpu_ms"] = f.cpu;
    state.counters["longest_cpu_max_ms"] = f.cpuMax;
    state.counters["longest_ms"] = f.wall;
    state.counters["longest_max_ms"] = f.wallMax;
    state.counters["passes_over_frame"] = over / static_cast<double>(cpu.size());
    if (paired) state.counters["x_empty"] = f.ratio;
}

void EmptyStart(benchmark::State& state) { start(state, 0, false); }
void LibraryStart(benchmark::State& state) { start(state, static_cast<int>(state.range(0)), true); }

BENCHMARK(EmptyStart)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(LibraryStart)->Arg(1000)->Arg(15000)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

void printTable() {
    std::printf("\nthe main thread's longest pass once the window shows, ms CPU (median; max) and wall (median; max),"
                " beside the empty starts of the same pairs\n");
    std::printf("%8s | %7s %7s | %7s %7s | %9s %9s | %s\n", "books", "cpu", "cpu_max", "wall", "wall_max", "empty_cpu",
                "x_empty", "longest pass");
    for (const auto& [books, f] : figures)
        std::printf("%8d | %7.1f %7.1f | %7.1f %7.1f | %9.1f %9.2f | %s\n", books, f.cpu, f.cpuMax, f.wall, f.wallMax,
                    f.emptyCpu, f.ratio, f.what.c_str());
}

int child(int& argc, char** argv, const std::string& folder) {
    int books = 0;
    std::ifstream(folder + "/prepared") >> books;
    ::setenv("VIRELOOM_HOME", folder.c_str(), 1);
    LaunchPause::setEnabled(false);
    TimingApplication app(argc, argv);
    installQtSchedulers();
    const bench::HomeSettled settled(static_cast<std::size_t>(books), kSuggestions);
    AppDelegate delegate;
    delegate.didFinishLaunching();
    // From here the window shows: every pass after the launch call counts.
    app.resetLongest();
    if (!runUntil(std::cref(settled), 120)) {
        std::fprintf(stderr, "Home did not settle\n");
        return 1;
    }
    runUntil([] { return false; }, 1.0);
    std::printf("longest_pass cpu %.2f wall %.2f over_frame %d %s\n", app.longestCpuMs, app.longestMs, app.overFrame,
                app.longestWhat.c_str());
    // When the longest pass ran, in seconds of the monotonic clock (a profile taken with
    // `perf record -k CLOCK_MONOTONIC` shows that pass alone with `perf report --time START,END`).
    const auto seconds = [](Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); };
    std::printf("longest_pass_time %.6f,%.6f\n", seconds(app.longestStart), seconds(app.longestEnd));
    std::fflush(stdout);
    std::_Exit(0);  // the app's shared instances are left to the process's end, as the app's are
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("VIRELOOM_NO_DESKTOP_OPEN", "1", 1);
    if (argc >= 3 && std::string(argv[1]) == "child") {
        int qtArgc = 1;
        return child(qtArgc, argv, argv[2]);
    }
    self = std::filesystem::canonical("/proc/self/exe").string();
    // VIRELOOM_HOME_LAUNCH_DATA: a folder the prepared libraries are made in and kept for the next run.
    const char* kept = std::getenv("VIRELOOM_HOME_LAUNCH_DATA");
    work = kept ? std::filesystem::path(kept)
                : std::filesystem::temp_directory_path() / ("vireloom-home-launch-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    if (!bench::runBenchmarks(argc, argv, printTable)) return 1;
    if (!kept) std::filesystem::remove_all(work);
    return 0;
}
