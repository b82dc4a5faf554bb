// The error popup's detail label showing one long word, headless (QT_QPA_PLATFORM=offscreen).
//
//   vireloom_detail_label_benchmark [--benchmark_filter=...]
//
// Layout/<label>/N  a word of N letters set and its height asked at the popup's detail width: a first
//                   layout (two words take turns, so no iteration finds the last one's lines)
// Paint/<label>/N   the label, sized to its word, drawn whole into an image
// FirstShow/N       the popup's first show in a fresh process (fonts and caches cold, as at a person's first
//                   error): made, placed and sprung in over a screen in the app's window, then its details
//                   opened on the word, until every animation has ended and the window has painted; the
//                   main thread's CPU time in events (busy), in its longest event (longest) and in the
//                   longest event from the details' opening on (opening: the popup has sprung in, and the
//                   word is laid out and drawn). Each iteration is three processes, the floors first: the
//                   same show with a word of 20 letters (a details area of one line), and with a text as
//                   long as the word made of words of seven letters (a details area as tall as the word's,
//                   in the label's own size and without a cut).
// The word runs through the alphabet again and again, as a token or base64 does (and as the search
// screen's test of a long error detail has it).
// <label> is WordKeeping (the popup's own detail label, its font and width) or QLabel: a plain QLabel
// that wraps words, with the same text, font and width, the floor. At the end a table gives the medians
// and each one's ratio to its floor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "../BenchmarkRun.h"
#include "../TimingApplication.h"
#include "Bases/BaseViewController.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/WordKeepingLabel.h"
#include "Extensions/AppFonts.h"
#include "Framework/AnimatedValue.h"
#include "Framework/NavigationController.h"
#include "Framework/QtMainScheduler.h"
#include "Framework/Window.h"
#include "Network/ChatTransport.h"
#include "Rx/SharedSchedulers.h"

using namespace vireloom;

namespace {

using bench::Clock;
using bench::TimingApplication;

TimingApplication* app = nullptr;

struct Setting {
    int width = 0;
    QFont font;
    QPalette palette;
};
Setting setting;

// name -> letters -> the iterations' times, in ms
std::map<std::string, std::map<int, std::vector<double>>> times;

// `letters` letters of the alphabet in turn, from `first` on.
QString word(int letters, char first) {
    QString out(letters, QChar());
    for (int i = 0; i < letters; ++i) out[i] = QChar('a' + (first - 'a' + i) % 26);
    return out;
}

// `letters` characters in words of seven letters, a space after each.
QString words(int letters) {
    QString out = word(letters, 'a');
    for (int i = 7; i < letters; i += 8) out[i] = ' ';
    return out;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename Label>
std::unique_ptr<QLabel> makeLabel() {
    auto label = std::make_unique<Label>();
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(setting.font);
    label->setPalette(setting.palette);
    return label;
}

template <typename Label>
void timeLayout(benchmark::State& state, const char* name) {
    const int letters = static_cast<int>(state.range(0));
    const QString texts[] = {word(letters, 'a'), word(letters, 'b')};
    auto label = makeLabel<Label>();
    int turn = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        label->setText(texts[turn++ % 2]);
        benchmark::DoNotOptimize(label->heightForWidth(setting.width));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        times[std::string("Layout/") + name][letters].push_back(seconds * 1e3);
    }
}

template <typename Label>
void timePaint(benchmark::State& state, const char* name) {
    const int letters = static_cast<int>(state.range(0));
    auto label = makeLabel<Label>();
    label->setText(word(letters, 'a'));
    label->resize(setting.width, std::max(1, label->heightForWidth(setting.width)));
    QImage image(label->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const auto start = Clock::now();
        image.fill(Qt::white);
        label->render(&image);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        times[std::string("Paint/") + name][letters].push_back(seconds * 1e3);
    }
    state.counters["height_px"] = label->height();
}

void LayoutWordKeeping(benchmark::State& state) { timeLayout<WordKeepingLabel>(state, "WordKeeping"); }
void LayoutQLabel(benchmark::State& state) { timeLayout<QLabel>(state, "QLabel"); }
void PaintWordKeeping(benchmark::State& state) { timePaint<WordKeepingLabel>(state, "WordKeeping"); }
void PaintQLabel(benchmark::State& state) { timePaint<QLabel>(state, "QLabel"); }

// A screen with a title and a line of text in the app's faces, as the screens an error comes on have
// (the font database is open and those faces loaded), that shows the error popup as every screen does
// (BaseViewController::showErrorPopup).
class PopupScreen : public BaseViewController {
protected:
    void setupViews() override {
        BaseViewController::setupViews();
        auto* title = new QLabel("Explore", view());
        title->setFont(appFont(20, FontStyle::Bold));
        title->setGeometry(16, 60, 300, 30);
        auto* line = new QLabel("Books you may want to read", view());
        line->setFont(appFont(18, FontStyle::Regular));
        line->setGeometry(16, 100, 300, 30);
    }
};

// Runs the main loop for `seconds`, every event and paint in it.
void runFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// One first show in this fresh process, as `vireloom_detail_label_benchmark first-show LETTERS [words]` runs it:
// the app's window with a screen, settled; then, as a failed request's handler runs, the popup made and
// sprung in; then, as a click on "See Details" does, its details opened on the word. Prints the main
// thread's CPU time in events from the failure on, and in the longest of them.
int firstShowChild(int letters, bool inWords) {
    Window window;
    auto screen = std::make_shared<PopupScreen>();
    window.setRootViewController(std::make_shared<NavigationController>(screen));
    window.makeKeyAndVisible();
    runFor(0.5);
    app->resetLongest();
    const double busyBefore = app->busyCpuMs;
    sharedSchedulers().main->schedule([screen, letters, inWords] {
        lastApiError = ErrorModel{"500", (inWords ? words(letters) : word(letters, 'a')).toStdString()};
        screen->bindErrorPopupActions();
        screen->showErrorPopup();
    });
    runFor(0.8);
    // The spring-in's longest event is kept; the opening's is timed from here on.
    const double springInLongest = app->longestCpuMs;
    const auto springInStart = app->longestStart, springInEnd = app->longestEnd;
    const std::string springInWhat = app->longestWhat;
    app->resetLongest();
    sharedSchedulers().main->schedule([screen] { screen->errorPopup()->showErrorDetails(); });
    runFor(0.6);
    if (screen->errorPopup()->errorFrame()->height() <= 0) return 1;
    const double opening = app->longestCpuMs;
    if (springInLongest > opening) {
        app->longestCpuMs = springInLongest;
        app->longestStart = springInStart;
        app->longestEnd = springInEnd;
        app->longestWhat = springInWhat;
    }
    std::printf("first_show busy %.3f longest %.3f opening %.3f\n", app->busyCpuMs - busyBefore, app->longestCpuMs,
                opening);
    // When the longest event ran, in seconds of the monotonic clock, for a profile of it alone.
    const auto seconds = [](Clock::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); };
    std::printf("first_show_longest_time %.6f,%.6f %s\n", seconds(app->longestStart), seconds(app->longestEnd),
                app->longestWhat.c_str());
    std::fflush(stdout);
    std::_Exit(0);  // the app's shared instances are left to the process's end, as the app's are
}

std::string self;

struct Show {
    double busyMs = 0;
    double longestMs = 0;
    double openingMs = 0;
    bool ok = false;
};

Show runFirstShow(int letters, bool inWords = false) {
    Show show;
    const std::string command =
        "'" + self + "' first-show " + std::to_string(letters) + (inWords ? " words" : "") + " 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return show;
    char line[512];
    while (std::fgets(line, sizeof line, out))
        if (std::sscanf(line, "first_show busy %lf longest %lf opening %lf", &show.busyMs, &show.longestMs,
                        &show.openingMs) == 3)
            show.ok = true;
    if (::pclose(out) != 0) show.ok = false;
    return show;
}

constexpr int kShortWord = 20;
// Each text's shows, in the order run: the short word, the long text in words, the long word.
enum Text { shortWord, longWords, longWord };
std::map<Text, std::vector<Show>> shows;
int longLetters = 0;

// Each iteration three fresh processes, the floors first.
void FirstShow(benchmark::State& state) {
    longLetters = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const Show floor = runFirstShow(kShortWord), inWords = runFirstShow(longLetters, true),
                   show = runFirstShow(longLetters);
        if (!floor.ok || !inWords.ok || !show.ok) {
            state.SkipWithError("the popup's details did not open");
            break;
        }
        shows[shortWord].push_back(floor);
        shows[longWords].push_back(inWords);
        shows[longWord].push_back(show);
        state.SetIterationTime(show.busyMs / 1e3);
    }
}

void sizes(benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(4096)->Unit(benchmark::kMillisecond); }
BENCHMARK(LayoutQLabel)->Apply(sizes)->UseManualTime();
BENCHMARK(LayoutWordKeeping)->Apply(sizes)->UseManualTime();
BENCHMARK(PaintQLabel)->Apply(sizes)->UseManualTime();
BENCHMARK(PaintWordKeeping)->Apply(sizes)->UseManualTime();
BENCHMARK(FirstShow)->Arg(4096)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

void printTable() {
    if (shows.count(shortWord)) {
        std::printf("\nthe popup's first show, fresh processes: main-thread CPU ms in events (busy), in the longest one"
                    " and in the longest from the details' opening on; the ratios to the %d-letter word's of the same"
                    " iteration, and the opening's to the text in words'\n", kShortWord);
        std::printf("%-16s | %8s %8s %8s | %8s %8s %9s | %9s\n", "text", "busy", "longest", "opening", "x_busy",
                    "x_longest", "x_opening", "x_words");
        const auto medianOf = [](const std::vector<Show>& runs, double Show::*field) {
            std::vector<double> values;
            for (const Show& run : runs) values.push_back(run.*field);
            return median(values);
        };
        const auto row = [](Text text, const Show& show, const Show& base, const Show& inWords) {
            const std::string name = text == shortWord ? std::to_string(kShortWord) + " letters"
                                     : text == longWords ? std::to_string(longLetters) + " in words"
                                                         : std::to_string(longLetters) + " letters";
            std::printf("%-16s | %8.2f %8.2f %8.2f | %8.2f %8.2f %9.2f | %9.2f\n", name.c_str(), show.busyMs,
                        show.longestMs, show.openingMs, show.busyMs / base.busyMs, show.longestMs / base.longestMs,
                        show.openingMs / base.openingMs, show.openingMs / inWords.openingMs);
        };
        const std::vector<Show>& floor = shows.at(shortWord);
        const std::vector<Show>& inWords = shows.at(longWords);
        for (const auto& [text, runs] : shows)
            for (std::size_t i = 0; i < runs.size() && i < floor.size(); ++i) row(text, runs[i], floor[i], inWords[i]);
        std::printf("medians\n");
        const auto medians = [&](const std::vector<Show>& runs) {
            return Show{medianOf(runs, &Show::busyMs), medianOf(runs, &Show::longestMs), medianOf(runs, &Show::openingMs),
                        true};
        };
        for (const auto& [text, runs] : shows) row(text, medians(runs), medians(floor), medians(inWords));
    }
    std::printf("\nms (median of the iterations) and the ratio to the plain QLabel\n");
    std::printf("%-8s %8s | %10s %10s %7s\n", "measure", "letters", "QLabel", "WordKeep", "ratio");
    for (const char* measure : {"Layout", "Paint"}) {
        const auto& floor = times[std::string(measure) + "/QLabel"];
        for (const auto& [letters, runs] : times[std::string(measure) + "/WordKeeping"]) {
            const auto found = floor.find(letters);
            const double base = found == floor.end() ? 0 : median(found->second);
            const double ours = median(runs);
            std::printf("%-8s %8d | %10.3f %10.3f %7.2f\n", measure, letters, base, ours, base > 0 ? ours / base : 0);
        }
    }
}

// The detail label's font, palette and width as the popup lays it out on a phone-sized screen.
Setting popupSetting() {
    ErrorNotificationPopup popup;
    popup.resize(393, 852);
    popup.setErrorModel(ErrorModel{"500", "x"});
    popup.show();
    QApplication::processEvents();
    popup.showErrorDetails();
    QApplication::processEvents();
    const QLabel* label = popup.errorDetailLabel();
    return {label->width(), label->font(), label->palette()};
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("VIRELOOM_NO_DESKTOP_OPEN", "1", 1);
    // The screen's settings live in a folder of this run's own, which the first shows share.
    const bool child = argc >= 3 && std::string(argv[1]) == "first-show";
    const auto home = std::filesystem::temp_directory_path() / ("vireloom-detail-bench-" + std::to_string(::getpid()));
    if (!child) {
        std::filesystem::create_directories(home);
        ::setenv("VIRELOOM_HOME", home.c_str(), 1);
    }
    int qtArgc = 1;
    TimingApplication application(qtArgc, argv);
    app = &application;
    installQtSchedulers();
    if (child) return firstShowChild(std::atoi(argv[2]), argc >= 4 && std::string(argv[3]) == "words");
    self = std::filesystem::canonical("/proc/self/exe").string();
    setting = popupSetting();
    std::printf("detail width %d px, font %s %d px\n", setting.width, qPrintable(setting.font.family()),
                setting.font.pixelSize());
    if (setting.width <= 0) {
        std::filesystem::remove_all(home);
        return 1;
    }

    const bool ran = bench::runBenchmarks(argc, argv, printTable);
    std::filesystem::remove_all(home);
    return ran ? 0 : 1;
}
