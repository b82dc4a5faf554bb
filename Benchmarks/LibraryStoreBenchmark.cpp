#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pthread.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "Models/JsonCoding.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "SampleLibrary.h"
#include "Services/UserDefaultService.h"

// The library store at 10, 100, 1,000 and 10,000 books of 12 chapters of about 4 KB each: the changes
// the reader and the summariser make (each until its write is committed), loading the library as the
// app does at launch, opening the store for the first screen, and in the same run the floors they are
// held to, like for like: one SQLite upsert of one book's row with the store's pragmas (changing one
// page of the row, every page of it, or the very rows a page turn writes; set progress and save summary
// also in turn with their floor), and parsing the library's JSON alone. The store lives in TMPDIR:
// TMPDIR=/dev/shm measures a tmpfs, a folder on the disk the disk (check with df that /tmp is not a
// tmpfs itself).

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

double cpuMilliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double threadCpuMilliseconds() { return cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID); }

// The CPU clock of the library writer's thread (the background queue's one thread).
clockid_t writerClock() {
    std::promise<clockid_t> clock;
    sharedSchedulers().background->schedule([&clock] {
        clockid_t id{};
        pthread_getcpuclockid(pthread_self(), &id);
        clock.set_value(id);
    });
    return clock.get_future().get();
}

// What a change costs: commit_ms is its time until its write is committed, held to a floor's time;
// main_ms and main_cpu_ms are the part on the calling (main) thread, in wall time and in that thread's
// CPU time (which a busy machine's preemption does not swell); cpu_ms adds the library writer's CPU
// until the commit (waking up, encoding, writing), the change's whole CPU, held to the floors' cpu_ms.
// The time column also holds the benchmark's own wait for the commit.
class MainThreadShare {
public:
    template <class Change>
    void time(Change&& change) {
        writerStart_ = cpuMilliseconds(writer_);
        start_ = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMilliseconds();
        change();
        cpuMs_ += threadCpuMilliseconds() - cpuStart;
        wallMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    }
    // Waits until the change's write is committed, asleep as the app's idle main thread is, and returns
    // when it was. A mark queued behind the write on the writer's serial queue notes the time and the
    // writer's CPU before it wakes this thread, so neither counts that wake-up, which the app never
    // needs (nothing in it waits for a write).
    std::chrono::steady_clock::time_point committed() {
        struct Mark {
            std::promise<void> reached;
            std::chrono::steady_clock::time_point at;
            double writerMs = 0;
        };
        auto mark = std::make_shared<Mark>();
        sharedSchedulers().background->schedule([mark] {
            mark->at = std::chrono::steady_clock::now();
            mark->writerMs = threadCpuMilliseconds();
            mark->reached.set_value();
        });
        mark->reached.get_future().wait();
        writerMs_ += mark->writerMs - writerStart_;
        commitMs_ += std::chrono::duration<double, std::milli>(mark->at - start_).count();
        return mark->at;
    }
    void report(benchmark::State& state) const {
        const auto iterations = static_cast<double>(state.iterations());
        state.counters["main_ms"] = wallMs_ / iterations;
        state.counters["main_cpu_ms"] = cpuMs_ / iterations;
        state.counters["cpu_ms"] = (cpuMs_ + writerMs_) / iterations;
        state.counters["commit_ms"] = commitMs_ / iterations;
    }

private:
    clockid_t writer_ = writerClock();
    std::chrono::steady_clock::time_point start_;
    double wallMs_ = 0, cpuMs_ = 0, writerMs_ = 0, writerStart_ = 0, commitMs_ = 0;
};

}  // namespace

// One row upsert at a time, in one transaction each, with the store's pragmas: the floor the store's
// changes are held to, over the same file and the same row.
class RowWriter {
public:
    explicit RowWriter(const fs::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "INSERT INTO books (id, json) VALUES (?1, ?2) ON CONFLICT(id) DO UPDATE SET json = excluded.json",
                           -1, &upsert_, nullptr);
    }
    ~RowWriter() {
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
    }
    bool write(const std::string& id, const std::string& text) {
        bool written = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_bind_text(upsert_, 1, id.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, text.c_str(), static_cast<int>(text.size()), SQLITE_STATIC);
        written = sqlite3_step(upsert_) == SQLITE_DONE && written;
        sqlite3_reset(upsert_);
        return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && written;
    }
    const char* error() const { return sqlite3_errmsg(db_); }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

// Upserts the given texts of the middle book's row in turn (SQLite skips a write that changes no byte),
// then puts the row back as the state store holds it.
void upsertInTurn(benchmark::State& state, Store& s, const std::vector<std::string>& texts) {
    const std::string id = s.middleId();
    {
        RowWriter writer(s.folder / "settings.sqlite");
        std::size_t turn = 0;
        const double cpuStart = threadCpuMilliseconds();
        for (auto _ : state) {
            if (!writer.write(id, texts[turn++ % texts.size()])) {
                state.SkipWithError(writer.error());
                break;
            }
        }
        state.counters["cpu_ms"] = (threadCpuMilliseconds() - cpuStart) / static_cast<double>(state.iterations());
    }
    s.settings->saveBook(s.state->libraryPublisher.value().findShared(id));
    s.settings->flushLibraryWrites();
}

// The middle book with its progress at `percent` and `chapter`, as stored.
std::string rowText(Store& s, float percent, std::int64_t chapter) {
    BookModel book = *s.state->libraryPublisher.value().findShared(s.middleId());
    book.lastReadPercent = percent;
    book.lastReadChapter = chapter;
    return encodeJsonText(book).value();
}

// Floor, one changed page: two texts of the row of the same length that differ in one number, so that
// SQLite rewrites only the page that holds it (what a change of progress or of one chapter costs).
void BM_FloorOneChangedPage(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    upsertInTurn(state, s, {rowText(s, 25.5f, 3), rowText(s, 75.5f, 9)});
}

// Floor, all pages: two texts of different lengths, so that every page of the row is rewritten.
void BM_FloorAllPages(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    upsertInTurn(state, s, {rowText(s, 100.0f / 12, 0), rowText(s, 50.0f, 5)});
}

// Floor of a page turn: the very rows the page turns below write, in the same order (turning forward
// through the twelve chapters, some of whose percents change the row's length).
void BM_FloorPageTurnRows(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    std::vector<std::string> texts;
    for (std::int64_t chapter = 0; chapter < 12; ++chapter)
        texts.push_back(rowText(s, ModelManagerImpl::readingPercent(static_cast<double>(chapter), 12), chapter));
    upsertInTurn(state, s, texts);
}

// A change of progress alone, until its write is committed, between the two percents of the one-page
// floor, with the part on the calling (main) thread.
void BM_SetProgress(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    const std::string id = s.middleId();
    MainThreadShare main;
    int turn = 0;
    for (auto _ : state) {
        main.time([&] { s.state->setLibraryBookProgress(id, turn++ % 2 ? 75.5f : 25.5f); });
        main.committed();
    }
    main.report(state);
}

// A page turn as the reader makes it: the new chapter's percent, the one change of the book's position,
// until its write is committed; turning forward through the twelve chapters as the floor above does.
void BM_PageTurn(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    const std::string id = s.middleId();
    MainThreadShare main;
    std::int64_t chapter = 0;
    for (auto _ : state) {
        main.time([&] {
            s.state->recordReadingPosition(id, chapter, ModelManagerImpl::readingPercent(static_cast<double>(chapter), 12));
        });
        chapter = (chapter + 1) % 12;
        main.committed();
    }
    main.report(state);
}

// A chapter's summary as the summariser stores it: into a chapter whose text has another length (it
// fills empty chapters), so that the row's length changes and SQLite writes every page of it, as the
// all-pages floor does. The chapters are filled in turn, each with a text 500 bytes shorter or longer
// than it held.
std::string summaryText(const std::string& text, int round) {
    return text.substr(0, text.size() - static_cast<std::size_t>((round / 12 + 1) % 2) * 500);
}

void BM_SaveChapterSummary(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    const std::string id = s.middleId(), text = chapterText();
    MainThreadShare main;
    int round = 0;
    for (auto _ : state) {
        main.time([&] {
            s.state->saveChapterSummary(id, "c" + std::to_string(round % 12), summaryText(text, round),
                                        {"First idea", "Second idea"});
        });
        ++round;
        main.committed();
    }
    main.report(state);
}

// A change and its floor in turn, each write until committed, so that both meet the same disk: on a
// real disk a flush's time swings widely from one second to the next, more than between the two. Each
// write finds the row last written by the other connection (and so reads it anew); both pay that alike.
// Gives each one's mean (floor_ms, change_ms, wall) and their ratio; the time column is both together.
template <class Change>
void besideItsFloor(benchmark::State& state, Store& s, const std::string (&texts)[2], Change&& change) {
    const std::string id = s.middleId();
    MainThreadShare main;
    double floorMs = 0, changeMs = 0;
    {
        RowWriter writer(s.folder / "settings.sqlite");
        int turn = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            if (!writer.write(id, texts[turn % 2])) {
                state.SkipWithError(writer.error());
                break;
            }
            const auto written = std::chrono::steady_clock::now();
            main.time([&] { change(id, turn); });
            const auto committed = main.committed();
            floorMs += std::chrono::duration<double, std::milli>(written - start).count();
            changeMs += std::chrono::duration<double, std::milli>(committed - written).count();
            ++turn;
        }
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["floor_ms"] = floorMs / iterations;
    state.counters["change_ms"] = changeMs / iterations;
    state.counters["ratio"] = changeMs / floorMs;
    s.settings->saveBook(s.state->libraryPublisher.value().findShared(id));
    s.settings->flushLibraryWrites();
}

// Against the one-page floor's texts.
void BM_SetProgressBesideItsFloor(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    const std::string texts[] = {rowText(s, 25.5f, 3), rowText(s, 75.5f, 9)};
    besideItsFloor(state, s, texts, [&](const std::string& id, int turn) {
        s.state->setLibraryBookProgress(id, turn % 2 ? 75.5f : 25.5f);
    });
}

// Against the all-pages floor's texts.
void BM_SaveChapterSummaryBesideItsFloor(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    const std::string text = chapterText(), texts[] = {rowText(s, 100.0f / 12, 0), rowText(s, 50.0f, 5)};
    besideItsFloor(state, s, texts, [&](const std::string& id, int turn) {
        s.state->saveChapterSummary(id, "c" + std::to_string(turn % 12), summaryText(text, turn), {"First idea", "Second idea"});
    });
}

// The library's load as the app pays it, once at launch (off the main thread): a new state store over
// the store, until its first publication. The previous load's memory is handed back untimed, so that
// each load, like the app's, fills fresh memory. Also the memory the decoded books take against the
// size of their JSON.
void BM_ReadLibrary(benchmark::State& state) {
    Store& s = store(static_cast<int>(state.range(0)));
    double heapRatio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.state.reset();
        malloc_trim(0);
        const auto before = mallinfo2().uordblks;
        state.ResumeTiming();
        s.state = std::make_unique<ModelManagerImpl>(*s.settings, *s.remote);
        s.state->reloadLibrary();
        state.PauseTiming();
        heapRatio = static_cast<double>(mallinfo2().uordblks - before) / static_cast<double>(s.libraryBytes);
        state.ResumeTiming();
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
        const std::pair<const char*, Run> runs[] = {
            {"FloorOneChangedPage", BM_FloorOneChangedPage}, {"FloorAllPages", BM_FloorAllPages},
            {"FloorPageTurnRows", BM_FloorPageTurnRows},     {"SetProgress", BM_SetProgress},
            {"PageTurn", BM_PageTurn},                       {"SaveChapterSummary", BM_SaveChapterSummary},
            {"SetProgressBesideItsFloor", BM_SetProgressBesideItsFloor},
            {"SaveChapterSummaryBesideItsFloor", BM_SaveChapterSummaryBesideItsFloor},
            {"ReadLibrary", BM_ReadLibrary},                 {"ParseJsonAlone", BM_ParseJsonAlone},
            {"OpenStore", BM_OpenStore}};
        for (auto [name, run] : runs)
            benchmark::RegisterBenchmark(name, run)->Arg(books)->Unit(benchmark::kMillisecond);
    }
    return true;
}();
