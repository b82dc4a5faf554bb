// The search screen's main-thread cost of showing N results, headless (QT_QPA_PLATFORM=offscreen).
//
//   vireloom_search_results_benchmark [--benchmark_filter=...]
//
// ShowResults/N    a new search's list of N books published to the open screen, until the grid has
//                  them and the window has painted: main-thread time per showing
// LoadMore/N       ten more books appended to N shown ones (the page bar at the end), until painted
// WheelStep/N      one wheel turn over the grid of N books, down and back up
// SendMore/N       a Load more's send with N results shown (their reply text in the conversation): from the
//                  call until the chat request is on its way (the current request), then cancelled
// SuggestReply/N   a suggestion reply of N books from the local backend, asked for as the open screen asks
//                  (the request's completion on main), until the strip has them and the window has painted
// OpenSuggested/N  the search screen presented (a new one, as the magnifier does) with N suggestions held,
//                  until it has painted; then closed
// Each reports the main thread's longest single event: longest_event_ms is the median over the
// iterations of each one's longest event, longest_event_max_ms the longest of all of them, and
// longest_event_cpu_ms and longest_event_cpu_max_ms the same in the main thread's CPU time (what
// other work on a shared machine does not stretch).
// Floors, in the same run:
// PaintFrame/N     the whole window drawn once (every widget on show painted) with N books on show: a frame
// HoldRecords/N    copying N records into a new list: the least that touching every record costs
// DecodeReply/N    decoding a reply of N books from its JSON text (done off the main thread)
// At the end a table gives, per size, showing and Load more against the frame's floor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../BenchmarkRun.h"
#include "../TimingApplication.h"
#include "DevBackend.h"
#include "Framework/CollectionView.h"
#include "Framework/QtMainScheduler.h"
#include "Framework/ViewController.h"
#include "Framework/Window.h"
#include "Io/Bundle.h"
#include "Models/JsonCoding.h"
#include "Models/ResponseBookSearchModel.h"
#include "Network/ChatTransport.h"
#include "Platform/RemoteConfigFileSource.h"
#include "Platform/RemoteConfigService.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "ViewModels/SearchViewModel.h"
#include "Views/Search/AiSearchView.h"
#include "Views/Search/BookCell.h"
#include "Views/Search/ListOfBookSearchView.h"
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
    // `work` as one main-thread event, as a reply's handler runs; then everything it caused, the
    // paints of what changed included (the `paints` counter shows them).
    void runAsEvent(std::function<void()> work) {
        sharedSchedulers().main->schedule(std::move(work));
        settle();
    }
};

OpenSearchScreen& searchScreen() {
    static auto* open = new OpenSearchScreen;
    return *open;
}

// What one benchmark at one size measured, for the closing table.
struct Figures {
    double mainMs = 0;          // median main-thread time of an iteration
    double longestMs = 0;       // median of each iteration's longest event
    double longestMaxMs = 0;    // the longest event of all
    double longestCpuMs = 0;    // median of each iteration's longest event in CPU time
    double longestCpuMaxMs = 0; // the longest event of all in CPU time
    double busyMs = 0;          // median main-thread time spent in events (not waiting) an iteration
};
std::map<std::string, std::map<int, Figures>> figures;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Each iteration's main-thread time and longest event.
struct Samples {
    std::vector<double> ms, longest, longestCpu, busy;
    int paints = 0;
    void start() {
        app->busyMs = 0;
        app->longestMs = 0;
        app->longestCpuMs = 0;
        app->paints = 0;
        started = Clock::now();
    }
    double stop() {
        const double spent = msBetween(started, Clock::now());
        ms.push_back(spent);
        longest.push_back(app->longestMs);
        busy.push_back(app->busyMs);
        longestCpu.push_back(app->longestCpuMs);
        paints = app->paints;
        return spent / 1e3;
    }
    Clock::time_point started;
};

void report(benchmark::State& state, const char* name, const Samples& samples) {
    const auto longestOf = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
    Figures f{median(samples.ms), median(samples.longest), longestOf(samples.longest), median(samples.longestCpu),
              longestOf(samples.longestCpu), median(samples.busy)};
    figures[name][static_cast<int>(state.range(0))] = f;
    state.counters["main_ms"] = f.busyMs;
    state.counters["longest_event_ms"] = f.longestMs;
    state.counters["longest_event_max_ms"] = f.longestMaxMs;
    state.counters["longest_event_cpu_ms"] = f.longestCpuMs;
    state.counters["longest_event_cpu_max_ms"] = f.longestCpuMaxMs;
    state.counters["paints"] = samples.paints;  // widgets painted in the last iteration
    state.counters["cards"] = static_cast<double>(searchScreen().grid()->findChildren<BookCell*>().size());
}

void ShowResults(benchmark::State& state) {
    auto& open = searchScreen();
    auto& store = ModelManagerImpl::shared();
    const SearchResultList list(makeBooks(static_cast<int>(state.range(0))));
    Samples samples;
    for (auto _ : state) {
        open.runAsEvent([&] { store.searchResultPublisher.accept({}); });
        open.pageBar()->setValue(0);
        samples.start();
        open.runAsEvent([&] { store.searchResultPublisher.accept(list); });
        state.SetIterationTime(samples.stop());
        if (open.grid()->numberOfItems() != static_cast<int>(list.size())) state.SkipWithError("the grid did not fill");
        if (open.grid()->visibleCells().empty()) state.SkipWithError("no cards on show");
    }
    report(state, "ShowResults", samples);
}

void LoadMore(benchmark::State& state) {
    auto& open = searchScreen();
    auto& store = ModelManagerImpl::shared();
    const SearchResultList list(makeBooks(static_cast<int>(state.range(0))));
    const SearchResultList page(makeBooks(10, "More"));
    Samples samples;
    for (auto _ : state) {
        open.runAsEvent([&] { store.searchResultPublisher.accept(list); });
        open.pageBar()->setValue(open.pageBar()->maximum());
        open.settle();
        samples.start();
        open.runAsEvent([&] { store.appendSearchResults(page); });
        state.SetIterationTime(samples.stop());
        if (open.grid()->numberOfItems() != static_cast<int>(list.size() + page.size()))
            state.SkipWithError("the page was not appended");
        if (open.grid()->visibleCells().empty()) state.SkipWithError("no cards on show at the end of the page");
    }
    report(state, "LoadMore", samples);
}

void WheelStep(benchmark::State& state) {
    auto& open = searchScreen();
    auto& store = ModelManagerImpl::shared();
    const SearchResultList list(makeBooks(static_cast<int>(state.range(0))));
    open.runAsEvent([&] { store.searchResultPublisher.accept(list); });
    open.pageBar()->setValue(open.pageBar()->maximum() / 2);
    open.settle();
    CollectionView* grid = open.grid();
    // The page scrolls the grid: the turn goes to the page's viewport, as one over a card reaches it.
    QWidget* viewport = open.screen->scrollView()->viewport();
    const QPoint local = viewport->rect().center();
    Samples samples;
    for (auto _ : state) {
        samples.start();
        for (int delta : {-120, 120}) {
            QWheelEvent wheel(local, viewport->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
            open.settle();
        }
        state.SetIterationTime(samples.stop());
        if (grid->visibleCells().empty()) state.SkipWithError("no cards on show");
    }
    report(state, "WheelStep", samples);
}

void SendMore(benchmark::State& state) {
    auto& open = searchScreen();
    const auto viewModel = SearchViewModel::shared();
    const auto pageText = encodeJsonText(makeBooks(static_cast<int>(state.range(0))));
    // A port that takes connections and never answers: the request waits there until it is cancelled.
    const int listening = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listening, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listening, 64) != 0 ||
        ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return state.SkipWithError("no local port");
    const std::string base = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    ::setenv("VIRELOOM_API_BASE_URL", base.c_str(), 1);
    UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", 0});
    Samples samples;
    for (auto _ : state) {
        open.runAsEvent([&] {
            searchHistory = {{"system", "Find books"}, {"user", "Category Business"}, {"system", *pageText}};
        });
        int ended = 0;
        samples.start();
        // As the screen's Load more does: the stream is subscribed in a main-thread event.
        sharedSchedulers().main->schedule([&] { viewModel->loadMoreBooks().subscribe([](const auto&) {}, [&](const AppError&) { ++ended; }); });
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (currentChatRequest.empty() && ended == 0 && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(samples.stop());
        if (currentChatRequest.empty()) state.SkipWithError("the request was not sent");
        open.runAsEvent([] { cancelCurrentChatRequest(); });
        while (ended == 0 && Clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ::close(listening);
    state.counters["history_bytes"] = static_cast<double>(pageText->size());
    report(state, "SendMore", samples);
}

// Short records, so that the reply of 80,000 stays under the chat reply limit.
std::vector<BookSearchModel> makeSuggestions(int n) {
    std::vector<BookSearchModel> books;
    books.reserve(n);
    for (int i = 0; i < n; ++i) books.push_back({"S" + std::to_string(i + 1), "", "A" + std::to_string(i % 97), {}});
    return books;
}

DevBackend& chatBackend() {
    static auto* backend = [] {
        auto* made = new DevBackend;
        if (!made->start()) std::fprintf(stderr, "the local backend did not start\n");
        made->setRequireToken(false);
        return made;
    }();
    return *backend;
}

void SuggestReply(benchmark::State& state) {
    auto& open = searchScreen();
    auto& store = ModelManagerImpl::shared();
    const auto viewModel = SearchViewModel::shared();
    const int n = static_cast<int>(state.range(0));
    DevBackend& backend = chatBackend();
    ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
    UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", 0});
    const auto content = encodeJsonText(ResponseBookSearchModel{makeSuggestions(n)});
    const std::string envelope =
        nlohmann::json{{"choices", {{{"message", {{"role", "assistant"}, {"content", *content}}}}}}}.dump();
    ListOfBookSearchView* strip = open.screen->youMayWantToReadView();
    Samples samples;
    for (auto _ : state) {
        open.runAsEvent([&] { store.suggestionBookPublisher.accept({}); });
        backend.enqueue("/api/v1/chat", ScriptedReply::json(200, envelope));
        bool done = false, failed = false;
        samples.start();
        // As the screen's request flow does: subscribed in a main-thread event, the work begun off it.
        sharedSchedulers().main->schedule([&] {
            viewModel->fetchSuggestedBooks({"A", "B"})
                .subscribeOn(sharedSchedulers().background)
                .observeOn(sharedSchedulers().main)
                .subscribe([&](const auto&) { done = true; }, [&](const AppError&) { failed = true; });
        });
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!done && !failed && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        open.settle();
        state.SetIterationTime(samples.stop());
        if (!done) state.SkipWithError("the suggestions did not come");
        if (static_cast<int>(strip->bookSearchs().size()) != n) state.SkipWithError("the strip does not hold them");
    }
    state.counters["reply_bytes"] = static_cast<double>(envelope.size());
    report(state, "SuggestReply", samples);
}

void OpenSuggested(benchmark::State& state) {
    auto& store = ModelManagerImpl::shared();
    const int n = static_cast<int>(state.range(0));
    searchScreen().runAsEvent([&] { store.suggestionBookPublisher.accept(makeSuggestions(n)); });
    Window window;
    auto host = std::make_shared<ViewController>();
    window.setRootViewController(host);
    window.makeKeyAndVisible();
    OpenSearchScreen::settle();
    Samples samples;
    for (auto _ : state) {
        auto screen = std::make_shared<SearchMainViewController>();
        screen->setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
        samples.start();
        // As the magnifier's tap does: presented in a main-thread event.
        sharedSchedulers().main->schedule([&] { host->present(screen, false); });
        OpenSearchScreen::settle();
        state.SetIterationTime(samples.stop());
        if (static_cast<int>(screen->youMayWantToReadView()->bookSearchs().size()) != n)
            state.SkipWithError("the strip does not hold them");
        host->dismiss(false);
        screen.reset();
        OpenSearchScreen::settle();
    }
    window.setRootViewController(nullptr);
    report(state, "OpenSuggested", samples);
}

// The floor of a showing: one more frame of the screen with N books on show.
void PaintFrame(benchmark::State& state) {
    auto& open = searchScreen();
    auto& store = ModelManagerImpl::shared();
    const SearchResultList list(makeBooks(static_cast<int>(state.range(0))));
    open.runAsEvent([&] { store.searchResultPublisher.accept(list); });
    open.pageBar()->setValue(0);
    open.settle();
    Samples samples;
    for (auto _ : state) {
        samples.start();
        const QPixmap frame = open.window.grab();
        state.SetIterationTime(samples.stop());
        benchmark::DoNotOptimize(frame);
    }
    report(state, "PaintFrame", samples);
}

// Per size: showing and Load more, main-thread time and longest event, against the frame's floor.
void printTable() {
    const auto& floor = figures["PaintFrame"];
    std::printf("\nmain-thread ms a showing (median), its longest event (median; max of all; CPU median; CPU max)\n");
    std::printf("%8s | %7s %7s %7s %7s %7s | %7s %7s %7s %7s %7s | %8s | %6s %6s\n", "results", "show", "longest", "max",
                "cpu", "cpu_max", "more", "longest", "max", "cpu", "cpu_max", "floor", "show/f", "more/f");
    for (const auto& [n, show] : figures["ShowResults"]) {
        const Figures more = figures["LoadMore"].count(n) ? figures["LoadMore"].at(n) : Figures{};
        const double f = floor.count(n) ? floor.at(n).mainMs : 0;
        std::printf("%8d | %7.2f %7.2f %7.2f %7.2f %7.2f | %7.2f %7.2f %7.2f %7.2f %7.2f | %8.2f | %6.2f %6.2f\n", n,
                    show.mainMs, show.longestMs, show.longestMaxMs, show.longestCpuMs, show.longestCpuMaxMs, more.mainMs,
                    more.longestMs, more.longestMaxMs, more.longestCpuMs, more.longestCpuMaxMs, f,
                    f > 0 ? show.mainMs / f : 0, f > 0 ? more.mainMs / f : 0);
    }
    std::printf("\nSuggestions: main-thread ms of a reply's showing and of opening the screen with them (busy median),"
                " longest event (median; max; CPU median; CPU max)\n");
    std::printf("%8s | %7s %7s %7s %7s %7s | %7s %7s %7s %7s %7s | %8s\n", "books", "reply", "longest", "max", "cpu",
                "cpu_max", "open", "longest", "max", "cpu", "cpu_max", "floor");
    for (const auto& [n, reply] : figures["SuggestReply"]) {
        const Figures open = figures["OpenSuggested"].count(n) ? figures["OpenSuggested"].at(n) : Figures{};
        const double f = floor.count(n) ? floor.at(n).mainMs : 0;
        std::printf("%8d | %7.2f %7.2f %7.2f %7.2f %7.2f | %7.2f %7.2f %7.2f %7.2f %7.2f | %8.2f\n", n, reply.busyMs,
                    reply.longestMs, reply.longestMaxMs, reply.longestCpuMs, reply.longestCpuMaxMs, open.busyMs,
                    open.longestMs, open.longestMaxMs, open.longestCpuMs, open.longestCpuMaxMs, f);
    }
    std::printf("\nLoad more's send: ms until sent (median), main busy in it (median), main's longest event (median; max;"
                " CPU median; CPU max)\n");
    std::printf("%8s | %7s %7s | %7s %7s %7s %7s | %8s | %6s %9s\n", "results", "send", "main", "longest", "max", "cpu",
                "cpu_max", "floor", "main/f", "longest/f");
    for (const auto& [n, send] : figures["SendMore"]) {
        const double f = floor.count(n) ? floor.at(n).mainMs : 0;
        std::printf("%8d | %7.2f %7.2f | %7.2f %7.2f %7.2f %7.2f | %8.2f | %6.2f %9.2f\n", n, send.mainMs, send.busyMs,
                    send.longestMs, send.longestMaxMs, send.longestCpuMs, send.longestCpuMaxMs, f,
                    f > 0 ? send.busyMs / f : 0, f > 0 ? send.longestMs / f : 0);
    }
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

BENCHMARK(PaintFrame)->Apply(sizes)->UseManualTime();
BENCHMARK(HoldRecords)->Apply(sizes);
BENCHMARK(DecodeReply)->Apply(sizes);
BENCHMARK(ShowResults)->Apply(sizes)->UseManualTime();
BENCHMARK(LoadMore)->Apply(sizes)->UseManualTime();
BENCHMARK(WheelStep)->Apply(sizes)->UseManualTime();
BENCHMARK(SendMore)->Apply(sizes)->UseManualTime();
BENCHMARK(SuggestReply)->Apply(sizes)->UseManualTime();
BENCHMARK(OpenSuggested)->Apply(sizes)->UseManualTime();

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

    const bool ran = bench::runBenchmarks(argc, argv, printTable);
    std::filesystem::remove_all(home);
    if (!ran) return 1;
    std::_Exit(0);  // the open screen and the app's shared instances are left to the process's end
}
