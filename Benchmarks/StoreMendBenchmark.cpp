#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "Platform/RemoteConfigFileSource.h"
#include "SampleLibrary.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Support/Core/PeakMemory.h"

// The peak memory of mending a damaged library at launch (every row read out of the damaged file into
// a new store, then the library loaded from it) beside its floor, in the same run: the peak of the
// same library opened whole and loaded. Both over a fresh copy of the store in TMPDIR, each peak taken
// above the resident memory before it; mend_mb, floor_mb and their ratio.

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

// A library of `books` books in a folder of its own, whole and damaged: the damaged store fails the
// open check in a page of a table of no interest, so every row can still be read.
struct Libraries {
    fs::path folder;
    explicit Libraries(int books) {
        folder = fs::temp_directory_path() / ("vireloom-mend-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder / "whole");
        UserDefaultService(folder / "whole").setLibrary(bench::makeLibrary(books));
        fs::copy(folder / "whole", folder / "damaged");
        const fs::path file = folder / "damaged" / "settings.sqlite";
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('a note')", nullptr, nullptr, nullptr);
        sqlite3_stmt* root = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'notes'", -1, &root, nullptr);
        sqlite3_step(root);
        const auto page = sqlite3_column_int64(root, 0);
        sqlite3_finalize(root);
        sqlite3_close(db);  // checkpointed: all in the file
        std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp((page - 1) * 4096);
        bytes.write(std::string(12, static_cast<char>(0xEE)).data(), 12);
    }
    ~Libraries() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    // A fresh copy of the library `which` ("whole" or "damaged") to open.
    fs::path copy(const std::string& which) const {
        const fs::path to = folder / "open";
        std::error_code ec;
        fs::remove_all(to, ec);
        fs::copy(folder / which, to);
        std::ofstream(to / "remote.json") << "{}";
        return to;
    }
};

// How far the process's memory rose over opening the store in `folder` and loading its library, as
// the app does at launch.
std::size_t launchPeak(const fs::path& folder, bool& setAside) {
    malloc_trim(0);
    const std::size_t before = test::residentMemory();
    test::resetPeakMemory();
    {
        UserDefaultService settings(folder);
        RemoteConfigService config(std::make_shared<RemoteConfigFileSource>(folder / "remote.json"));
        RemoteConfigManagerImpl remote(settings, config);
        ModelManagerImpl state(settings, remote);
        state.reloadLibrary();
        benchmark::DoNotOptimize(state.libraryPublisher.value().size());
        setAside = settings.keyValueStore().opening() == KeyValueStore::Opening::setAside;
    }
    return test::peakGrowthSince(before);
}

void BM_MendPeakMemory(benchmark::State& state) {
    const Libraries libraries(static_cast<int>(state.range(0)));
    double mendMb = 0, floorMb = 0;
    for (auto _ : state) {
        bool mended = false, whole = false;
        floorMb += static_cast<double>(launchPeak(libraries.copy("whole"), whole)) / 1e6;
        mendMb += static_cast<double>(launchPeak(libraries.copy("damaged"), mended)) / 1e6;
        if (!mended || whole) state.SkipWithError("the damaged library was not mended, or the whole one was");
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["mend_mb"] = mendMb / iterations;
    state.counters["floor_mb"] = floorMb / iterations;
    state.counters["ratio"] = mendMb / floorMb;
}

}  // namespace

BENCHMARK(BM_MendPeakMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);
