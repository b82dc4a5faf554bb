// The main thread's longest event from a start to Home settled, and while a large suggestion reply
// arrives; each run is one fresh process, as the app meets it:
//   vireloom_screen_timings prepare-start BOOKS SUGGESTIONS FOLDER
//                                               makes FOLDER a returning user's data folder with BOOKS books
//                                               and a stored suggestion reply of SUGGESTIONS books
//   vireloom_screen_timings settle FOLDER       starts the app over FOLDER (without launch's one-second pause)
//                                               and prints the longest main-thread event (wall and CPU, and
//                                               what it was) from the start until Home has appeared, shows
//                                               the library, holds the stored suggestions and has had 1 s more
//   vireloom_screen_timings reply FOLDER BOOKS  then asks the local backend for suggestions as the app does and
//                                               prints the longest main-thread event from the request until
//                                               the reply of BOOKS books is published and 1 s more has passed
//   vireloom_screen_timings tour FOLDER         then replays the stored suggestions as the guided tour's search
//                                               does and prints the longest main-thread event from the replay
//                                               until its results and conversation are in and 1 s more has passed
// The floor to compare with is the same run over an empty library with 100 suggestions.
#include "StartupTimings.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../SampleLibrary.h"
#include "AppDelegate/AppDelegate.h"
#include "DevBackend.h"
#include "Framework/QtMainScheduler.h"
#include "Models/JsonCoding.h"
#include "Models/ResponseBookSearchModel.h"
#include "Platform/LaunchPause.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "HomeSettled.h"
#include "TimingApplication.h"
#include "ViewModels/SearchRequestFlow.h"
#include "ViewModels/SearchViewModel.h"

namespace vireloom::bench {

namespace {

// Short records, so that a reply of 80,000 stays under the chat reply limit.
std::vector<BookSearchModel> makeSuggestions(int n) {
    std::vector<BookSearchModel> books;
    books.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) books.push_back({"S" + std::to_string(i + 1), "", "A" + std::to_string(i % 97), {}});
    return books;
}

int prepareStart(int books, int suggestions, const std::string& folder) {
    UserDefaultService settings(folder);
    settings.setLibrary(makeLibrary(books));
    settings.setSuggestionBook(makeSuggestions(suggestions));
    settings.setIsFirstLaunch(false);
    settings.setIsFirstOpen(false);
    settings.setIsShowGuide(false);
    settings.setIsSetExampleBook(false);
    std::ofstream(folder + "/prepared-books") << books << ' ' << suggestions;
    std::printf("prepared %d books and %d suggestions in %s\n", books, suggestions, folder.c_str());
    return 0;
}

void printLongest(const char* name, const TimingApplication& app) {
    std::printf("%s %.1f cpu %.1f (%s)\n", name, app.longestMs, app.longestCpuMs, app.longestWhat.c_str());
}

}  // namespace

int startupTimings(int argc, char** argv) {
    const std::string mode = argv[1];
    if (mode == "prepare-start" && argc > 4) return prepareStart(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (argc < 3 || (mode == "reply" && argc < 4)) {
        std::fprintf(stderr,
                     "usage: %s prepare-start BOOKS SUGGESTIONS FOLDER | settle FOLDER | reply FOLDER BOOKS | tour FOLDER\n",
                     argv[0]);
        return 2;
    }
    const auto start = Clock::now();
    const std::string folder = argv[2];
    int books = 0, suggestions = 0;
    std::ifstream(folder + "/prepared-books") >> books >> suggestions;
    ::setenv("VIRELOOM_HOME", folder.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("VIRELOOM_NO_DESKTOP_OPEN", "1", 1);
    LaunchPause::setEnabled(false);

    int qtArgc = 1;
    TimingApplication app(qtArgc, argv);
    installQtSchedulers();
    const HomeSettled settled(static_cast<std::size_t>(books), static_cast<std::size_t>(suggestions));
    AppDelegate delegate;
    // The launch itself runs on the main thread before the event loop: it counts as one event.
    app.measure("didFinishLaunching", [&] { delegate.didFinishLaunching(); });
    auto& store = ModelManagerImpl::shared();
    if (!runUntil(std::cref(settled), 120)) {
        std::fprintf(stderr, "Home did not settle (home %d, books %zu, suggestions %zu)\n", settled.appeared(),
                     store.libraryPublisher.value().size(), store.suggestionBookPublisher.value().size());
        return 1;
    }
    const double settledMs = msBetween(start, Clock::now());
    runUntil([] { return false; }, 1.0);
    std::printf("books %d suggestions %d settled_ms %.0f\n", books, suggestions, settledMs);
    printLongest("longest_main_event_ms_until_home_settled", app);
    if (mode == "tour") {
        // The search screen's request flow, as the tour's category search calls it; the results go to the
        // state store (no search screen is on show: drawing them is the search results benchmark's part).
        const auto flow = std::make_shared<SearchRequestFlow>(std::weak_ptr<SearchRequestDisplay>());
        app.resetLongest();
        sharedSchedulers().main->schedule([flow] { flow->searchDefaultCategory(); });
        if (!runUntil([&] { return searchHistory.size() == 3 && store.searchResultPublisher.value().size() ==
                                                                  static_cast<std::size_t>(suggestions); },
                      120)) {
            std::fprintf(stderr, "the replay did not end\n");
            return 1;
        }
        runUntil([] { return false; }, 1.0);
        printLongest("longest_main_event_ms_tour", app);
    }
    if (mode != "reply") {
        std::fflush(stdout);
        std::_Exit(0);
    }

    const int replied = std::atoi(argv[3]);
    DevBackend backend;
    if (!backend.start()) return 1;
    backend.setRequireToken(false);
    ::setenv("VIRELOOM_API_BASE_URL", backend.baseURL().c_str(), 1);
    UserDefaultService::shared().setAuthenConfig({"dev-1", "tok-1", 0});
    const auto content = encodeJsonText(ResponseBookSearchModel{makeSuggestions(replied)});
    const std::string envelope =
        nlohmann::json{{"choices", {{{"message", {{"role", "assistant"}, {"content", *content}}}}}}}.dump();
    backend.enqueue("/api/v1/chat", ScriptedReply::json(200, envelope));
    const auto viewModel = SearchViewModel::shared();
    bool done = false, failed = false;
    app.resetLongest();
    // As the screens ask: subscribed in a main-thread event, the work begun off it.
    sharedSchedulers().main->schedule([&] {
        viewModel->fetchSuggestedBooks({"A", "B"})
            .subscribeOn(sharedSchedulers().background)
            .observeOn(sharedSchedulers().main)
            .subscribe([&](const auto&) { done = true; }, [&](const AppError&) { failed = true; });
    });
    if (!runUntil([&] { return done || failed; }, 120) || failed ||
        store.suggestionBookPublisher.value().size() != static_cast<std::size_t>(replied)) {
        std::fprintf(stderr, "the reply did not come\n");
        return 1;
    }
    runUntil([] { return false; }, 1.0);
    std::printf("reply_bytes %zu\n", envelope.size());
    printLongest("longest_main_event_ms_reply", app);
    std::fflush(stdout);
    std::_Exit(0);  // the app's shared instances are left to the process's end, as the app's are
}

}  // namespace vireloom::bench
