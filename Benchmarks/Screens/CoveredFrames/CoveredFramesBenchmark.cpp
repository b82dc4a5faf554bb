// The frames of what lies over Home and the reader: the main thread's CPU time per frame drawn while a
// card springs in, a sheet slides in or out, or a sheet scrolls, beside the floor and a whole repaint of
// the window, headless (QT_QPA_PLATFORM=offscreen).
//
//   vireloom_covered_frames_benchmark [--benchmark_filter=...]
//
// Frames/S   one fresh process at a scale factor of S/100 (QT_SCALE_FACTOR), a window 393 x 540 over a
//            returning user's library of 30 books, Home settled. In it, each outermost event that paints is a
//            frame, its time the main thread's CPU time in it:
//            floor           the window painted whole by one opaque widget of one colour (30 frames)
//            repaint         the window as it is (Home) painted whole, every widget in it (20 frames)
//            popup           the error popup sprung in over Home, 5 times (every frame from the call on)
//            in-options      the summary options sheet sliding in over Home (every frame from the call on;
//                            the first is the sheet's first frame)
//            repaint-options the window with that sheet at rest over Home painted whole, as `repaint`
//            options         16 wheel notches, down and up in turn, on that sheet
//            out-options     the sheet sliding out
//            repaint-reader  the reader painted whole, as `repaint`
//            in-display, repaint-display, display, out-display     the same on the reader's display settings
//            in-chapters, repaint-chapters, chapters, out-chapters  the same on the reader's chapter list
//            Each iteration is one process; at the end a table gives, per scale and scene, the frames, their
//            median and largest CPU time, how many took over 16 ms, the median's and the largest's ratio
//            to the floor's median in the same process, and for a sheet sliding in its first frame and that
//            frame's ratios, in the same process, to the whole repaint of the window it draws (the sheet at
//            rest over its screen) and to the whole repaint of the screen under the sheet (Home or the reader).
//
//   vireloom_covered_frames_benchmark frames   one process's scenes; prints a line per scene
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "../../SampleLibrary.h"
#include "../BenchmarkRun.h"
#include "../HomeSettled.h"
#include "../TimingApplication.h"
#include "AppDelegate/AppDelegate.h"
#include "Components/Popup/ErrorNotificationPopup.h"
#include "Framework/Background.h"
#include "Framework/QtMainScheduler.h"
#include "Framework/ScrollingRoot.h"
#include "Framework/Window.h"
#include "Models/BookSearchModel.h"
#include "Network/ChatTransport.h"
#include "Platform/LaunchPause.h"
#include "Platform/ScreenMetrics.h"
#include "Services/UserDefaultService.h"
#include "Views/Detail/DetailViewController.h"
#include "Views/Home/HomeViewController.h"
#include "Views/Summarize/Options/OptionsModal.h"

using namespace vireloom;

namespace {

constexpr int kBooks = 30;
constexpr int kSuggestions = 20;
const char* const kScenes[] = {"floor",          "repaint",          "popup",          "in-options",
                               "repaint-options", "options",          "out-options",    "repaint-reader",
                               "in-display",      "repaint-display",  "display",        "out-display",
                               "in-chapters",     "repaint-chapters", "chapters",       "out-chapters"};
// The whole repaints each sheet's first frame is set beside: of the window that frame draws (the sheet at
// rest over its screen), and of the screen under the sheet alone.
const std::map<std::string, std::string> kRepaintWith = {
    {"in-options", "repaint-options"}, {"in-display", "repaint-display"}, {"in-chapters", "repaint-chapters"}};
const std::map<std::string, std::string> kRepaintUnder = {
    {"in-options", "repaint"}, {"in-display", "repaint-reader"}, {"in-chapters", "repaint-reader"}};

bench::TimingApplication* app = nullptr;

void runFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs `work` as an event of its own, then the loop for `seconds`.
void inEvent(const std::function<void()>& work, double seconds) {
    QTimer::singleShot(0, work);
    runFor(seconds);
}

// One wheel notch over the middle of `area`, as the window system delivers it.
void wheelOver(Window& window, QWidget* area, int notches) {
    const QPoint at = area->mapTo(&window, area->rect().center());
    QWidget* target = window.childAt(at);
    if (!target) target = &window;
    const QPoint local = target->mapFrom(&window, at);
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::sendEvent(target, &event);
}

// Sixteen notches over `area`, down and up in turn (each moves the page), each an event of its own with the
// frames that follow it.
void wheelScene(Window& window, QWidget* area, std::vector<double>& frames) {
    app->frameCpuMs = &frames;
    for (int notch = 0; notch < 16; ++notch) inEvent([&] { wheelOver(window, area, notch % 2 == 0 ? -1 : 1); }, 0.25);
    app->frameCpuMs = nullptr;
}

// The window painted whole, every widget in it, `count` times, each an event of its own.
void repaintScene(Window& window, std::vector<double>& frames, int count = 20) {
    runFor(0.2);
    app->frameCpuMs = &frames;
    // Every widget in sight asks to be painted, as when the window is shown anew.
    const auto everything = [&window] {
        window.update();
        for (QWidget* w : window.findChildren<QWidget*>())
            if (w->isVisible()) w->update();
    };
    for (int i = 0; i < count; ++i) inEvent(everything, 1.0 / 30);
    app->frameCpuMs = nullptr;
}

// The frames from `work`, run as an event of its own, over `seconds`.
void framesOf(const std::function<void()>& work, std::vector<double>& frames, double seconds = 1.2) {
    app->frameCpuMs = &frames;
    inEvent(work, seconds);
    app->frameCpuMs = nullptr;
}

void print(const char* scene, const std::vector<double>& frames, const std::string& note = {}) {
    std::printf("scene %s", scene);
    for (double f : frames) std::printf(" %.3f", f);
    std::printf("\n");
    if (!note.empty()) std::printf("note %s %s\n", scene, note.c_str());
}

std::string pageNote(QWidget* view) {
    const ScrollingRoot* page = ScrollingRoot::of(view);
    return page ? "scrolls " + std::to_string(static_cast<int>(page->maxOffset())) + " px" : "no page";
}

int framesChild(const std::string& folder) {
    ::setenv("VIRELOOM_HOME", folder.c_str(), 1);
    LaunchPause::setEnabled(false);
    ScreenMetrics::setSize({393, 540});
    int argc = 1;
    char name[] = "frames";
    char* argv[] = {name, nullptr};
    bench::TimingApplication application(argc, argv);
    app = &application;
    installQtSchedulers();
    const bench::HomeSettled settled(kBooks, kSuggestions);
    AppDelegate delegate;
    delegate.didFinishLaunching();
    if (!bench::runUntil(std::cref(settled), 120)) return 1;
    runFor(1.5);
    Window* window = Window::keyWindow();
    auto* nav = window ? window->rootViewController() : nullptr;
    auto* home = dynamic_cast<HomeViewController*>(ViewController::topMost(nav));
    if (!home) return 1;

    {
        std::vector<double> frames;
        auto* plain = new QWidget(window);
        fillBackground(plain, Qt::gray);
        plain->setGeometry(window->rect());
        plain->show();
        plain->raise();
        runFor(0.2);
        app->frameCpuMs = &frames;
        for (int i = 0; i < 30; ++i) inEvent([plain] { plain->update(); }, 1.0 / 60);
        app->frameCpuMs = nullptr;
        delete plain;
        runFor(0.2);
        print("floor", frames);
    }
    {
        std::vector<double> frames;
        repaintScene(*window, frames);
        print("repaint", frames);
    }
    {
        std::vector<double> frames;
        lastApiError = ErrorModel{"500", "The server could not answer."};
        for (int show = 0; show < 5; ++show) {
            app->frameCpuMs = &frames;
            inEvent([home] { home->showErrorPopup(); }, 0.8);
            app->frameCpuMs = nullptr;
            home->errorPopup()->hide();
            runFor(0.3);
        }
        print("popup", frames);
    }
    {
        std::vector<double> in, frames, out;
        auto modal = std::make_shared<OptionsModal>();
        modal->cover = "book_sample_3";
        modal->bookSearch = BookSearchModel{"Dune", "", "Herbert", {}};
        framesOf([home, modal] { home->present(modal, true); }, in);
        std::vector<double> repaint;
        repaintScene(*window, repaint);
        wheelScene(*window, modal->view(), frames);
        framesOf([modal] { modal->dismiss(true); }, out);
        print("in-options", in);
        print("repaint-options", repaint);
        print("options", frames, pageNote(modal->view()));
        print("out-options", out);
    }
    {
        const auto library = UserDefaultService::shared().library();
        if (library.empty()) return 1;
        inEvent([home, book = library.front()] { DetailViewController::openReader(*home, book); }, 2);
        auto* detail = dynamic_cast<DetailViewController*>(ViewController::topMost(nav));
        if (!detail) return 1;
        std::vector<double> repaint;
        repaintScene(*window, repaint);
        print("repaint-reader", repaint);
        const std::pair<const char*, void (DetailViewController::*)()> sheets[] = {
            {"display", &DetailViewController::openDisplaySettings}, {"chapters", &DetailViewController::openChapterList}};
        for (const auto& [name, open] : sheets) {
            std::vector<double> in, repaintWith, frames, out;
            framesOf([detail, open = open] { (detail->*open)(); }, in);
            ViewController* sheet = detail->presentedViewController();
            if (!sheet) return 1;
            repaintScene(*window, repaintWith);
            wheelScene(*window, sheet->view(), frames);
            const std::string note = pageNote(sheet->view());
            framesOf([sheet] { sheet->dismiss(true); }, out);
            print(("in-" + std::string(name)).c_str(), in);
            print(("repaint-" + std::string(name)).c_str(), repaintWith);
            print(name, frames, note);
            print(("out-" + std::string(name)).c_str(), out);
        }
    }
    std::fflush(stdout);
    std::_Exit(0);  // the app's shared instances are left to the process's end, as the app's are
}

std::string self;
std::filesystem::path work;

std::string preparedFolder() {
    const auto folder = work / "library";
    if (std::filesystem::exists(folder / "prepared")) return folder.string();
    std::filesystem::create_directories(folder);
    UserDefaultService settings(folder.string());
    settings.setLibrary(bench::makeLibrary(kBooks, std::string(600, 'x')));
    std::vector<BookSearchModel> suggestions;
    for (int i = 0; i < kSuggestions; ++i)
        suggestions.push_back({"Suggested Book " + std::to_string(i + 1), "", "Author " + std::to_string(i), {}});
    settings.setSuggestionBook(suggestions);
    settings.setIsFirstLaunch(false);
    settings.setIsFirstOpen(false);
    settings.setIsShowGuide(false);
    settings.setIsSetExampleBook(false);
    std::ofstream(folder / "prepared") << kBooks;
    return folder.string();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Scene {
    std::vector<double> frames;
    std::string note;
};
// scale (percent) -> iteration -> scene -> frames
std::map<int, std::vector<std::map<std::string, Scene>>> runs;

bool runChild(int scale) {
    const std::string command = "QT_SCALE_FACTOR=" + std::to_string(scale / 100.0) + " '" + self + "' frames '" +
                                preparedFolder() + "' 2>/dev/null";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return false;
    std::map<std::string, Scene> scenes;
    char line[65536];
    while (std::fgets(line, sizeof line, out)) {
        char scene[32] = {};
        int used = 0;
        if (std::sscanf(line, "scene %31s%n", scene, &used) == 1) {
            Scene& s = scenes[scene];
            const char* at = line + used;
            double value = 0;
            int read = 0;
            while (std::sscanf(at, "%lf%n", &value, &read) == 1) {
                s.frames.push_back(value);
                at += read;
            }
        } else if (std::sscanf(line, "note %31s %n", scene, &used) == 1) {
            std::string note(line + used);
            while (!note.empty() && note.back() == '\n') note.pop_back();
            scenes[scene].note = note;
        }
    }
    if (::pclose(out) != 0 || scenes.size() != std::size(kScenes)) return false;
    runs[scale].push_back(std::move(scenes));
    return true;
}

// A reference scene (the floor, a whole repaint) rather than one of the frames timed.
bool reference(const std::string& name) { return name == "floor" || name.rfind("repaint", 0) == 0; }

void Frames(benchmark::State& state) {
    const int scale = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!runChild(scale)) {
            state.SkipWithError("a scene did not run");
            break;
        }
        const auto& scenes = runs[scale].back();
        double longest = 0;
        for (const auto& [name, scene] : scenes)
            if (!reference(name))
                for (double f : scene.frames) longest = std::max(longest, f);
        state.SetIterationTime(longest / 1e3);
        state.counters["longest_frame_cpu_ms"] = longest;
        state.counters["floor_cpu_ms"] = median(scenes.at("floor").frames);
    }
}
BENCHMARK(Frames)->Arg(100)->Arg(150)->Arg(200)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// One scene's figures in one process.
struct Figures {
    double frames = 0, median = 0, max = 0, over = 0, xFloor = 0, maxXFloor = 0, first = 0, firstXWith = 0,
           firstXUnder = 0;
};

Figures figuresOf(const std::map<std::string, Scene>& scenes, const std::string& name) {
    const Scene& scene = scenes.at(name);
    const double floor = median(scenes.at("floor").frames);
    Figures f;
    f.frames = static_cast<double>(scene.frames.size());
    f.median = median(scene.frames);
    f.max = scene.frames.empty() ? 0 : *std::max_element(scene.frames.begin(), scene.frames.end());
    f.over = static_cast<double>(std::count_if(scene.frames.begin(), scene.frames.end(), [](double v) { return v > 16; }));
    f.xFloor = floor > 0 ? f.median / floor : 0;
    f.maxXFloor = floor > 0 ? f.max / floor : 0;
    if (const auto with = kRepaintWith.find(name); with != kRepaintWith.end() && !scene.frames.empty()) {
        f.first = scene.frames.front();
        const double repaint = median(scenes.at(with->second).frames);
        f.firstXWith = repaint > 0 ? f.first / repaint : 0;
        const double under = median(scenes.at(kRepaintUnder.at(name)).frames);
        f.firstXUnder = under > 0 ? f.first / under : 0;
    }
    return f;
}

void printRow(const std::string& scale, const std::string& run, const std::string& name, const Figures& f,
              const std::string& note) {
    std::printf("%5s %4s %-16s | %6.0f %8.2f %8.2f %6.0f | %8.2f %8.2f | ", scale.c_str(), run.c_str(), name.c_str(),
                f.frames, f.median, f.max, f.over, f.xFloor, f.maxXFloor);
    if (f.first > 0) std::printf("%8.2f %8.2f %8.2f | %s\n", f.first, f.firstXWith, f.firstXUnder, note.c_str());
    else std::printf("%8s %8s %8s | %s\n", "", "", "", note.c_str());
}

void printTable() {
    std::printf("\nCPU ms per frame (the main thread's, in the outermost event that painted), per process, beside"
                " the floor (the window painted whole by one widget of one colour) and, for a sheet's first frame,"
                " the window painted whole with the sheet at rest over its screen (1st_x_rw) and the screen under"
                " the sheet painted whole without it (1st_x_ru), in the same process\n");
    std::printf("%5s %4s %-16s | %6s %8s %8s %6s | %8s %8s | %8s %8s %8s | %s\n", "scale", "run", "scene", "frames",
                "median", "max", "over16", "x_floor", "max_x_fl", "first", "1st_x_rw", "1st_x_ru", "note");
    for (const auto& [scale, iterations] : runs) {
        char shown[16];
        std::snprintf(shown, sizeof shown, "%.2f", scale / 100.0);
        for (std::size_t i = 0; i < iterations.size(); ++i)
            for (const char* name : kScenes)
                printRow(shown, std::to_string(i + 1), name, figuresOf(iterations[i], name), iterations[i].at(name).note);
    }
    std::printf("\nThe median over the processes of each figure\n");
    for (const auto& [scale, iterations] : runs) {
        char shown[16];
        std::snprintf(shown, sizeof shown, "%.2f", scale / 100.0);
        for (const char* name : kScenes) {
            std::vector<Figures> each;
            for (const auto& scenes : iterations) each.push_back(figuresOf(scenes, name));
            const auto mid = [&each](double Figures::*field) {
                std::vector<double> v;
                for (const Figures& f : each) v.push_back(f.*field);
                return median(v);
            };
            Figures m;
            for (double Figures::*field : {&Figures::frames, &Figures::median, &Figures::max, &Figures::over,
                                          &Figures::xFloor, &Figures::maxXFloor, &Figures::first, &Figures::firstXWith, &Figures::firstXUnder})
                m.*field = mid(field);
            printRow(shown, "med", name, m, "");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::setenv("VIRELOOM_NO_DESKTOP_OPEN", "1", 1);
    if (argc >= 3 && std::string(argv[1]) == "frames") return framesChild(argv[2]);
    self = std::filesystem::canonical("/proc/self/exe").string();
    work = std::filesystem::temp_directory_path() / ("vireloom-covered-frames-" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    const bool ran = bench::runBenchmarks(argc, argv, printTable);
    std::filesystem::remove_all(work);
    return ran ? 0 : 1;
}
