// The search screen's main-thread cost of showing N results, headless (QT_QPA_PLATFORM=offscreen).
//
//   vireloom_search_results_benchmark [--benchmark_filter=...]
//
// ShowResults/N    a new search's list of N books published to the open screen, until the grid has
//                  them and the window has painted: main-thread time per showing;
//                  longest_event_ms is the longest single event the main thread ran in any of them
// LoadMore/N       ten more books appended to N shown ones, until painted
// WheelStep/N      one wheel turn over the grid of N books, down and back up
// Floors, in the same run:
// HoldRecords/N    copying N records into a new list: the least that touching every record costs
// DecodeReply/N    decoding a reply of N books from its JSON text (done off the main thread)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../TimingApplication.h"
#include "Framework/CollectionView.h"
#include "Framework/QtMainScheduler.h"
#include "Framework/ViewController.h"
#include "Framework/Window.h"
#include "Io/Bundle.h"
#include "Models/JsonCoding.h"
#include "Models/ResponseBookSearchModel.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Platform/RemoteConfigService.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Search/AiSearchView.h"
#include "Views/Search/BookCell.h"
#include "Views/Search/NewSearchResultView.h"
#include "Views/Search/SearchMainViewController.h"

using namespace vireloom;
using bench::Clock;
using bench::msBetween;
using bench::TimingApplication;

namespace {

TimingApplication* app = nullptr;

std::vector<BookSearchModel> makeBooks(int n, const std::string& prefix = "Book") {
    std::vector<BookSearchModel> books;
    books.reserve(n);
    for (int i = 0; i < n; ++i)
        books.push_back({prefix + " " + std::to_string(i + 1), "A short subtitle", "Author " + std::to_string(i % 97), {"One"}});
    return books;
}

// The search screen, open in the app's window over a plain host screen.
struct OpenSearchScreen {
    Window window;
    std::shared_ptr<ViewController> host = std::make_shared<ViewController>();
    std::shared_ptr<SearchMainViewController> screen = std::make_shared<SearchMainViewController>();

    OpenSearchScreen() {
        window.setRootViewController(host);
        window.makeKeyAndVisible();
        screen->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
        host->present(screen, false);
        settle();
    }
    ~OpenSearchScreen() { window.setRootViewController(nullptr); }

    CollectionView* grid() const { return screen->resultSearchView()->aiSearchView()->resultCollectionView(); }
    QScrollBar* pageBar() const { return screen->scrollView()->verticalScrollBar(); }
    // Runs the loop until nothing is left to do now, the window painted included.
    static void settle() {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }
    // `work` as one main-thread event, as a reply's handler runs; then everything it caused.
    void runAsEvent(std::function<void()> work) {
        sharedSchedulers().main->schedule(std::move(work));
        settle();
        window.repaint();
    }
};

OpenSearchScreen& searchScreen() {
    static auto* open = new OpenSearchScreen;
    return *open;
}

void report(benchmark::State& state, double longestMs) {
    state.counters["longest_event_ms"] = longestMs;
    state.counters["cards"] = static_cast<double>(searchScreen().grid()->findChildren<BookCell*>().size());
}

void ShowResults(benchmark::State& state) {
    auto& open = searchScreen();
    auto& store = ModelManagerImpl::shared();
    const SearchResultList list(makeBooks(static_cast<int>(state.range(0))));
    double longest = 0;
    for (auto _ : state) {
        open.runAsEvent([&] { store.searchResultPublisher.accept({}); });
        open.pageBar()->setValue(0);
        app->longestMs = 0;
        const auto start = Clock::now();
        open.runAsEvent([&] { store.searchResultPublisher.accept(list); });
        state.SetIterationTime(msBetween(start, Clock::now()) / 1e3);
        longest = std::max(longest, app->longestMs);
        if (open.grid()->numberOfItems() != static_cast<int>(list.size())) state.SkipWithError("the grid did not fill");
    }
    report(state, longest);
}

void LoadMore(benchmark::State& state) {
    auto& open = searchScreen();
    auto& store = ModelManagerImpl::shared();
    const SearchResultList list(makeBooks(static_cast<int>(state.range(0))));
    const auto page = makeBooks(10, "More");
    double longest = 0;
    for (auto _ : state) {
        open.runAsEvent([&] { store.searchResultPublisher.accept(list); });
        open.pageBar()->setValue(open.pageBar()->maximum());
        open.settle();
        app->longestMs = 0;
        const auto start = Clock::now();
        open.runAsEvent([&] { store.appendSearchResults(page); });
        state.SetIterationTime(msBetween(start, Clock::now()) / 1e3);
        longest = std::max(longest, app->longestMs);
    }
    report(state, longest);
}

void WheelStep(benchmark::State& state) {
    auto& open = searchScreen();
    auto& store = ModelManagerImpl::shared();
    const SearchResultList list(makeBooks(static_cast<int>(state.range(0))));
    open.runAsEvent([&] { store.searchResultPublisher.accept(list); });
    open.pageBar()->setValue(open.pageBar()->maximum() / 2);
    open.settle();
    CollectionView* grid = open.grid();
    const QPoint local(grid->width() / 2, grid->mapFrom(&open.window, QPoint(0, open.window.height() / 2)).y());
    double longest = 0;
    for (auto _ : state) {
        app->longestMs = 0;
        const auto start = Clock::now();
        for (int delta : {-120, 120}) {
            QWheelEvent wheel(local, grid->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(grid, &wheel);
            open.settle();
            open.window.repaint();
        }
        state.SetIterationTime(msBetween(start, Clock::now()) / 1e3);
        longest = std::max(longest, app->longestMs);
    }
    report(state, longest);
}

void HoldRecords(benchmark::State& state) {
    const auto books = makeBooks(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SearchResultList held(std::vector<BookSearchModel>(books.begin(), books.end()));
        benchmark::DoNotOptimize(held);
    }
}

void DecodeReply(benchmark::State& state) {
    const auto text = encodeJsonText(ResponseBookSearchModel{makeBooks(static_cast<int>(state.range(0)))});
    for (auto _ : state) {
        auto reply = decodeJsonText<ResponseBookSearchModel>(*text);
        benchmark::DoNotOptimize(reply);
    }
    state.counters["reply_bytes"] = static_cast<double>(text->size());
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {100, 1000, 10000, 80000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(HoldRecords)->Apply(sizes);
BENCHMARK(DecodeReply)->Apply(sizes);
BENCHMARK(ShowResults)->Apply(sizes)->UseManualTime();
BENCHMARK(LoadMore)->Apply(sizes)->UseManualTime();
BENCHMARK(WheelStep)->Apply(sizes)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    const auto home = std::filesystem::temp_directory_path() / ("vireloom-search-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    ::setenv("VIRELOOM_HOME", home.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("VIRELOOM_NO_DESKTOP_OPEN", "1", 1);
    int qtArgc = 1;
    TimingApplication application(qtArgc, argv);
    app = &application;
    installQtSchedulers();
    RemoteConfigService::setShared(std::make_shared<RemoteConfigService>(
        std::make_shared<RemoteConfigFileSource>(Bundle::main().resourcesDir() / "RemoteConfigDefaults.json")));
    RemoteConfigManagerImpl::shared();
    ModelManagerImpl::shared();
    UserDefaultService::shared().setIsShowGuide(false);
    OpenSearchScreen::settle();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(home);
    std::_Exit(0);  // the open screen and the app's shared instances are left to the process's end
}
