#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "Models/JsonCoding.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "SampleLibrary.h"
#include "Services/UserDefaultService.h"

// The library store at 10, 100, 1,000 and 10,000 books of 12 chapters of about 4 KB each: the two
// changes the reader and the summariser make (each until its write is committed), reading the library
// as the state store does at start, opening the store for the first screen, and in the same run the
// floors they are held to: one SQLite upsert of one book's row with the store's pragmas, and parsing
// the library's JSON alone.

using namespace vireloom;
namespace fs = std::filesystem;

namespace {

using bench::chapterText;
using bench::makeLibrary;

// One store of `books` books in a folder of its own, made once per size and kept for the run.
struct Store {
    fs::path folder;
    std::unique_ptr<UserDefaultService> settings;
    std::unique_ptr<RemoteConfigService> config;
    std::unique_ptr<RemoteConfigManagerImpl> remote;
    std::unique_ptr<ModelManagerImpl> state;
    std::size_t libraryBytes = 0;

    explicit Store(int books) {
        folder = fs::temp_directory_path() / ("vireloom-bench-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        std::ofstream(folder / "remote.json") << "{}";
        UserDefaultService(folder).setLibrary(makeLibrary(books));
        open();
        for (const auto& [id, text] : settings->keyValueStore().records()) libraryBytes += text.size();
    }
    void open() {
        settings = std::make_unique<UserDefaultService>(folder);
        config = std::make_unique<RemoteConfigService>(std::make_shared<RemoteConfigFileSource>(folder / "remote.json"));
        remote = std::make_unique<RemoteConfigManagerImpl>(*settings, *config);
        state = std::make_unique<ModelManagerImpl>(*settings, *remote);
        state->reloadLibrary();
    }
    ~Store() {
        state.reset();
        remote.reset();
        config.reset();
        settings.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::string middleId() const { return state->libraryPublisher.value()[state->libraryPublisher.value().size() / 2].id; }
};

Store& store(int books) {
    static std::map<int, std::unique_ptr<Store>> stores;
    if (!stores.count(books)) {
        stores.clear();  // one size at a time: the 10,000-book library alone is ~0.5 GB in memory
        stores[books] = std::make_unique<Store>(books);
    }
    return *stores[books];
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// The floor: one upsert of one book's row, in one transaction, with the store's pragmas.
void BM_FloorOneRowUpsert(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    // Two versions of one book, written in turn: SQLite skips a write that changes no byte.
    auto book = makeLibrary(1)[0];
    const std::string texts[2] = {encodeJsonText(book).value(), (book.lastReadPercent = 50, encodeJsonText(book).value())};
    int turn = 0;
    sqlite3* db = nullptr;
    sqlite3_open_v2((s.folder / "settings.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO books (id, json) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET json = excluded.json",
                       -1, &upsert, nullptr);
    const std::string id = s.middleId();
    for (auto _ : state) {
        bool written = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_bind_text(upsert, 1, id.c_str(), -1, SQLITE_STATIC);
        const std::string& text = texts[turn++ % 2];
        sqlite3_bind_text(upsert, 2, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
        written = sqlite3_step(upsert) == SQLITE_DONE && written;
        sqlite3_reset(upsert);
        written = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && written;
        if (!written) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
    // The state store's copy of that book is the one truth: put its row back as it was.
    s.state->setLibraryBookProgress(id, 0);
    s.settings->flushLibraryWrites();
}

// One page turn's change as the reader makes it, until its write is committed. main_ms is the part
// on the calling (main) thread.
void BM_SetProgress(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    const std::string id = s.middleId();
    double mainMs = 0;
    float percent = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.state->setLibraryBookProgress(id, percent += 0.5f);
        mainMs += millisecondsSince(start);
        s.settings->flushLibraryWrites();
    }
    state.counters["main_ms"] = mainMs / static_cast<double>(state.iterations());
}

// One chapter summary stored as the summariser does it, until its write is committed.
void BM_SaveChapterSummary(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    const std::string id = s.middleId(), text = chapterText();
    double mainMs = 0;
    int round = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.state->saveChapterSummary(id, "c" + std::to_string(round % 12), std::to_string(round) + text,
                                    {"First idea", "Second idea"});
        ++round;
        mainMs += millisecondsSince(start);
        s.settings->flushLibraryWrites();
    }
    state.counters["main_ms"] = mainMs / static_cast<double>(state.iterations());
}

// Reading the library as the state store does once at its start (off the main thread), with the
// memory the decoded books take against the size of their JSON.
void BM_ReadLibrary(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    double heapRatio = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const auto before = mallinfo2().uordblks;
        auto library = s.settings->loadLibrary();
        heapRatio = static_cast<double>(mallinfo2().uordblks - before) / static_cast<double>(s.libraryBytes);
        benchmark::DoNotOptimize(library);
    }
    state.counters["library_bytes"] = static_cast<double>(s.libraryBytes);
    state.counters["memory_per_json_byte"] = heapRatio;
}

// The same bytes parsed as JSON alone, with nothing read from SQLite or decoded into books.
void BM_ParseJsonAlone(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    std::string text = "[";
    for (const auto& [id, row] : s.settings->keyValueStore().records()) text += (text.size() > 1 ? "," : "") + row;
    text += "]";
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
}

// Start-up: opening the store and reading what the first screen needs.
void BM_OpenStore(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        UserDefaultService settings(s.folder);
        benchmark::DoNotOptimize(settings.isFirstLaunch());
        benchmark::DoNotOptimize(settings.readOption());
        benchmark::DoNotOptimize(settings.optionsSum());
        benchmark::DoNotOptimize(settings.adsConfig());
    }
}

// Size by size, so that each store is made once.
static const bool registered = [] {
    for (int books : {10, 100, 1000, 10000}) {
        using Run = void (*)(benchmark::State&);
        const std::pair<const char*, Run> runs[] = {{"FloorOneRowUpsert", BM_FloorOneRowUpsert}, {"SetProgress", BM_SetProgress},
                                                    {"SaveChapterSummary", BM_SaveChapterSummary}, {"ReadLibrary", BM_ReadLibrary},
                                                    {"ParseJsonAlone", BM_ParseJsonAlone}, {"OpenStore", BM_OpenStore}};
        for (auto [name, run] : runs)
            benchmark::RegisterBenchmark(name, run)->Arg(books)->Unit(benchmark::kMillisecond);
    }
    return true;
}();
