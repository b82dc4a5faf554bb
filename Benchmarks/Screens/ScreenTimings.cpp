// Times the app's real screens, headless (QT_QPA_PLATFORM=offscreen), over a store of many books:
//   vireloom_screen_timings prepare BOOKS FOLDER   makes FOLDER a returning user's data folder with BOOKS books
//   vireloom_screen_timings home FOLDER [cold]     starts the app over FOLDER (without launch's one-second
//                                                  pause) and quits once Home has appeared,
//                                                  printing the time from the start of main to the launch
//                                                  picture's first frame (and the main thread's CPU time until
//                                                  then), to Home, the longest stretch the main thread spent
//                                                  on one event in between, the books on Home's shelf at its
//                                                  first frame, and (with a library) when the shelf first
//                                                  shows books. `cold`: the store's files are dropped from
//                                                  the page cache first (posix_fadvise, no root needed), so
//                                                  the store is read from the disk as after a reboot
//   vireloom_screen_timings turn FOLDER [PAGES]    then opens the reader on a book of the library and turns
//                                                  PAGES pages with the Next button, printing per page the
//                                                  time and the main thread's CPU time of the click itself
//                                                  (the handler, the change of the library and what it
//                                                  publishes), the longest stretch the main thread spent
//                                                  on one event within the next 1.2 s, and the main
//                                                  thread's CPU time in that window beside the same window
//                                                  without a turn (the offscreen window's own cost)
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "../SampleLibrary.h"
#include "StartupTimings.h"
#include "TimingApplication.h"
#include "AppDelegate/AppDelegate.h"
#include "Components/Others/SymbolButton.h"
#include "Framework/NavigationController.h"
#include "Framework/QtMainScheduler.h"
#include "Framework/Window.h"
#include "Platform/Console.h"
#include "Platform/LaunchPause.h"
#include "Services/ModelManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Detail/PageControlView.h"
#include "Views/Detail/ReadDetailView.h"
#include "Views/Home/BookInShelfCell.h"
#include "Views/Home/BookShelfView.h"
#include "Views/Home/HomeViewController.h"
#include "Framework/CollectionView.h"

using namespace vireloom;
using bench::Clock;
using bench::msBetween;
using bench::threadCpuMs;
using bench::TimingApplication;

namespace {

// Runs the event loop until `done` holds or `seconds` have passed.
bool runUntil(const std::function<bool()>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // Sleeps while there is nothing to do, so that the main thread's CPU time is its work alone.
    while (!done() && Clock::now() < end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

void runFor(double seconds) {
    runUntil([] { return false; }, seconds);
}

// The books Home's shelf shows on screen now (the add-book item is not one).
int booksOnShelf(ViewController* top) {
    auto* home = dynamic_cast<HomeViewController*>(top);
    if (!home || !home->isViewLoaded() || !home->bookShelfView()->isVisible()) return 0;
    int books = 0;
    for (auto* cell : home->bookShelfView()->bookCollectionView()->visibleCells()) {
        auto* plank = dynamic_cast<BookInShelfCell*>(cell);
        if (!plank || !plank->isVisible()) continue;
        for (const auto& book : plank->bookArray) books += book.id != "0";
    }
    return books;
}

int prepare(int books, const std::string& folder) {
    UserDefaultService settings(folder);
    settings.setLibrary(bench::makeLibrary(books));
    settings.setIsFirstLaunch(false);
    settings.setIsFirstOpen(false);
    settings.setIsShowGuide(false);
    settings.setIsSetExampleBook(false);
    std::ofstream(folder + "/prepared-books") << books;
    std::printf("prepared %d books in %s\n", books, folder.c_str());
    return 0;
}

// Drops the file's pages from the page cache and returns the share of them still cached (0 to 1; -1 when
// there is no such file). Written pages are flushed first, so that all of them can go.
double dropFromPageCache(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    double cached = 0;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    const long page = ::sysconf(_SC_PAGESIZE);
    if (size > 0) {
        void* map = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            std::vector<unsigned char> resident(static_cast<std::size_t>((size + page - 1) / page));
            if (::mincore(map, static_cast<std::size_t>(size), resident.data()) == 0)
                cached = static_cast<double>(std::count_if(resident.begin(), resident.end(), [](unsigned char r) {
                             return (r & 1) != 0;
                         })) / static_cast<double>(resident.size());
            ::munmap(map, static_cast<std::size_t>(size));
        }
    }
    ::close(fd);
    return cached;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "prepare-start" || mode == "settle" || mode == "reply" || mode == "tour")
        return bench::startupTimings(argc, argv);
    if (mode == "home" && argc > 3 && std::string(argv[3]) == "cold") {
        double cached = 0;
        for (const char* suffix : {"", "-wal", "-shm"})
            cached = std::max(cached, dropFromPageCache(std::string(argv[2]) + "/settings.sqlite" + suffix));
        std::printf("store_still_cached %.1f%%\n", cached * 100);
    }
    // The app's own start: from here on, as a process started over the folder (the cache drop above is
    // not the app's work, so its CPU time is left out too).
    const auto start = Clock::now();
    const double startCpu = threadCpuMs();
    if (mode == "prepare" && argc > 3) return prepare(std::atoi(argv[2]), argv[3]);
    if ((mode != "home" && mode != "turn") || argc < 3) {
        std::fprintf(stderr,
                     "usage: %s prepare BOOKS FOLDER | home FOLDER [cold] | turn FOLDER [PAGES] | prepare-start BOOKS "
                     "SUGGESTIONS FOLDER | settle FOLDER | reply FOLDER BOOKS | tour FOLDER\n",
                     argv[0]);
        return 2;
    }
    ::setenv("VIRELOOM_HOME", argv[2], 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("VIRELOOM_NO_DESKTOP_OPEN", "1", 1);
    const int pages = mode == "turn" && argc > 3 ? std::atoi(argv[3]) : 5;

    TimingApplication app(argc, argv);
    installQtSchedulers();
    // Launch's one-second pause is asked for, not work: the figures are the app's own work without it,
    // switched off as main() does for the tests that start the app.
    LaunchPause::setEnabled(false);
    bool homeAppeared = false, readerAppeared = false;
    Console::addListener([&](const std::string& line) {
        if (line == "===> HomeViewController did appear") homeAppeared = true;
        if (line == "===> DetailViewController did appear") readerAppeared = true;
    });
    AppDelegate delegate;
    delegate.didFinishLaunching();
    // The launch picture's first frame: the first delivery that painted. The main thread's CPU time until
    // then is the work it did before anything could be seen.
    if (!runUntil([&] { return app.firstFrameDone.has_value(); }, 60)) {
        std::fprintf(stderr, "The launch picture was not drawn\n");
        return 1;
    }
    std::printf("launch_first_frame_ms %.1f main_cpu_until_then_ms %.1f\n", msBetween(start, *app.firstFrameDone),
                app.firstFrameCpuMs - startCpu);
    app.longestMs = 0;
    if (!runUntil([&] { return homeAppeared; }, 60)) {
        std::fprintf(stderr, "Home did not appear\n");
        return 1;
    }
    std::printf("home_appeared_ms %.1f longest_main_event_ms_after_first_frame %.1f\n", msBetween(start, Clock::now()),
                app.longestMs);
    auto* nav = dynamic_cast<NavigationController*>(delegate.window->rootViewController());
    auto homeOnTop = [&] { return nav ? nav->topViewController() : nullptr; };
    // Home's first frame: the events the appearance queued, then one paint.
    QCoreApplication::processEvents();
    std::printf("home_first_frame_books %d\n", booksOnShelf(homeOnTop()));
    if (mode == "home") {
        // With books prepared: until the shelf first shows them.
        int prepared = 0;
        std::ifstream(std::string(argv[2]) + "/prepared-books") >> prepared;
        if (prepared > 0 && runUntil([&] { return booksOnShelf(homeOnTop()) > 0; }, 60))
            std::printf("home_books_shown_ms %.1f books_on_screen %d\n", msBetween(start, Clock::now()),
                        booksOnShelf(homeOnTop()));
        return 0;
    }

    // The reader on the book in the middle of the library, at its first page.
    auto& store = ModelManagerImpl::shared();
    runUntil([&] { return !store.libraryPublisher.value().empty(); }, 30);
    const auto library = store.libraryPublisher.value();
    if (library.empty()) return 1;
    BookModel book = library[library.size() / 2];
    book.lastReadChapter = 0;
    ViewController* home = homeOnTop();
    if (!home) return 1;
    DetailViewController::openReader(*home, book);
    if (!runUntil([&] { return readerAppeared; }, 30)) return 1;
    runFor(1.0);
    auto* readerNav = dynamic_cast<NavigationController*>(home->presentedViewController());
    auto* reader = readerNav ? dynamic_cast<DetailViewController*>(readerNav->topViewController()) : nullptr;
    if (!reader) return 1;
    QWidget* next = reader->readDetailView()->pageControlView()->nextButton();

    std::printf("books %zu\n", library.size());
    const double idleCpu = threadCpuMs();
    runFor(1.2);
    std::printf("idle_window_cpu_ms %.1f\n", threadCpuMs() - idleCpu);
    for (int page = 0; page < pages; ++page) {
        const float before = store.libraryPublisher.value().findShared(book.id)->lastReadPercent;
        app.longestMs = 0;
        const double cpu = threadCpuMs();
        const auto clicked = Clock::now();
        QTest::mouseClick(next, Qt::LeftButton);
        const double clickMs = msBetween(clicked, Clock::now());
        const double clickCpu = threadCpuMs() - cpu;
        runFor(1.2);  // the scroll's animation and the throttle's window
        const float after = store.libraryPublisher.value().findShared(book.id)->lastReadPercent;
        std::printf("page_turn %d click_ms %.2f turn_cpu_ms %.2f longest_main_event_ms %.2f window_cpu_ms %.1f "
                    "progress %.1f -> %.1f\n",
                    page + 1, clickMs, clickCpu, app.longestMs, threadCpuMs() - cpu, before, after);
    }
    UserDefaultService::shared().flushLibraryWrites();
    return 0;
}
