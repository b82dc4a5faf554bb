// The error popup's detail label showing one long word, headless (QT_QPA_PLATFORM=offscreen).
//
//   vireloom_detail_label_benchmark [--benchmark_filter=...]
//
// Layout/<label>/N  a word of N letters set and its height asked at the popup's detail width: a first
//                   layout (two words take turns, so no iteration finds the last one's lines)
// Paint/<label>/N   the label, sized to its word, drawn whole into an image
// The word runs through the alphabet again and again, as a token or base64 does (and as the search
// screen's test of a long error detail has it).
// <label> is WordKeeping (the popup's own detail label, its font and width) or QLabel: a plain QLabel
// that wraps words, with the same text, font and width, the floor. At the end a table gives the medians
// and each one's ratio to its floor.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Components/Popup/ErrorNotificationPopup.h"
#include "Components/Popup/WordKeepingLabel.h"

using namespace vireloom;

namespace {

using Clock = std::chrono::steady_clock;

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

void sizes(benchmark::internal::Benchmark* b) { b->Arg(1000)->Arg(4096)->Unit(benchmark::kMillisecond); }
BENCHMARK(LayoutQLabel)->Apply(sizes)->UseManualTime();
BENCHMARK(LayoutWordKeeping)->Apply(sizes)->UseManualTime();
BENCHMARK(PaintQLabel)->Apply(sizes)->UseManualTime();
BENCHMARK(PaintWordKeeping)->Apply(sizes)->UseManualTime();

void printTable() {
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
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    setting = popupSetting();
    std::printf("detail width %d px, font %s %d px\n", setting.width, qPrintable(setting.font.family()),
                setting.font.pixelSize());
    if (setting.width <= 0) return 1;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    std::fflush(stdout);
    return 0;
}
