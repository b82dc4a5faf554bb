#include "LabelFitting.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace vireloom {

namespace {
// A label whose text was shortened keeps the whole text beside it, to be fitted again from.
constexpr const char* kWholeText = "vireloomWholeText";
constexpr const char* kShortened = "vireloomShortenedText";

// The gaps between words; compiled once, as every fit asks for them at each size it tries.
const QRegularExpression& spaces() {
    static const QRegularExpression pattern("\\s+");
    return pattern;
}

int textLayouts = 0;

// What a fit was asked: the same text fitted again in the same box, as the covers of one book on
// several screens or a cell laid out again are, takes the size found the first time.
struct FitQuestion {
    QString font;  // QFont::key() of the base font, its size included
    QString text;
    int width = 0;
    int lines = 0;
    int height = 0;
    bool shrinks = false;
    bool operator==(const FitQuestion&) const = default;
};

size_t qHash(const FitQuestion& q, size_t seed = 0) {
    return qHashMulti(seed, q.font, q.text, q.width, q.lines, q.height, q.shrinks);
}

// The sizes and lines found so far; forgotten all at once when there are many (the covers on show are
// a few dozen). Main thread only, as the labels are.
constexpr qsizetype kRemembered = 4096;
QHash<FitQuestion, int>& foundSizes() {
    static QHash<FitQuestion, int> found;
    return found;
}
QHash<FitQuestion, QStringList>& foundLines() {
    static QHash<FitQuestion, QStringList> found;
    return found;
}

// Where the lines of `text` start when it is wrapped between words at `width`; at most `most` lines
// are laid out. A word wider than the line keeps a line of its own and runs past its end.
std::vector<int> lineStarts(const QFont& font, const QString& text, int width, int most) {
    std::vector<int> starts;
    if (text.isEmpty() || most <= 0) return starts;
    ++textLayouts;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    while (static_cast<int>(starts.size()) < most) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(1, width));
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

// Measured as the lines are laid out and drawn, in fractions of a pixel: a word that rounds down to the
// width would still be shortened when drawn.
qreal widestWord(const QFont& font, const QStringList& words) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& word : words) widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// The last line allowed: the rest of the text when it fits, else ended in an ellipsis.
QString lastLine(const QFontMetricsF& metrics, const QString& rest, int width) {
    if (metrics.horizontalAdvance(rest) <= width) return rest;
    return endedInEllipsis(metrics, rest, width);
}

QString wholeText(const QLabel* label) {
    const QVariant shortenedText = label->property(kShortened);
    if (shortenedText.isValid() && shortenedText.toString() == label->text()) return label->property(kWholeText).toString();
    return label->text();
}
}  // namespace

int largestFittingSize(int size, const std::function<bool(int)>& fits, int guess) {
    const int half = std::max(1, size / 2);
    if (half >= size || fits(size)) return size;
    int fitting = half;
    int tooLarge = size;
    // A guess that fits narrows the range from below, and one that does not from above.
    if (guess > half && guess < size) (fits(guess) ? fitting : tooLarge) = guess;
    if (fitting == half && !fits(half)) return half;
    while (tooLarge - fitting > 1) {
        const int middle = (fitting + tooLarge) / 2;
        (fits(middle) ? fitting : tooLarge) = middle;
    }
    return fitting;
}

QFont fittedFont(const QFont& base, const QString& text, int width, int lines, bool shrinks, int height) {
    QFont font = base;
    if (base.pixelSize() <= 0) return font;
    const FitQuestion question{base.key(), text, width, lines, height, shrinks};
    QHash<FitQuestion, int>& found = foundSizes();
    if (const auto it = found.constFind(question); it != found.constEnd()) {
        font.setPixelSize(*it);
        return font;
    }
    // At a size: whether the text takes its room (its longest word fits the width, the lines shown the
    // height and, when it shrinks, the whole text the lines), which then holds at every smaller size;
    // and whether a shortened text keeps at least the first word of its last line before the ellipsis,
    // which can fail at a size and hold at a larger one, as words move between the lines.
    struct Fit {
        bool room = false;
        bool lastWord = true;
    };
    std::map<int, Fit> known;
    const QStringList words = text.split(spaces(), Qt::SkipEmptyParts);
    const auto fitAt = [&](int px) {
        if (const auto it = known.find(px); it != known.end()) return it->second;
        font.setPixelSize(px);
        Fit fit;
        if (widestWord(font, words) <= width) {
            const std::vector<int> starts = lineStarts(font, text, width, lines + 1);
            const int taken = static_cast<int>(starts.size());
            fit.room = !(shrinks && taken > lines) && !(height >= 0 && linesHeight(font, std::min(taken, lines)) > height);
            if (lines > 0 && taken > lines) {
                const QString lastWord = text.mid(starts[lines - 1]).section(spaces(), 0, 0, QString::SectionSkipEmpty);
                fit.lastWord = QFontMetricsF(font).horizontalAdvance(lastWord + QChar(0x2026)) <= width;
            }
        }
        return known[px] = fit;
    };
    // The largest size with room, found by halving; from there down, the first one at which the text
    // also keeps its last line's first word (half size when none does).
    // Text widths grow about in step with the size: the size at which the longest word would just fit,
    // reckoned from its width at the base size, is tried first, and mostly leaves one size to try.
    const int half = std::max(1, base.pixelSize() / 2);
    const qreal widest = widestWord(base, words);
    const int guess = widest > 0 ? static_cast<int>(base.pixelSize() * width / widest) : 0;
    int px = largestFittingSize(base.pixelSize(), [&](int size) { return fitAt(size).room; }, guess);
    while (px > half && !fitAt(px).lastWord) --px;
    if (found.size() >= kRemembered) found.clear();
    found.insert(question, px);
    font.setPixelSize(px);
    return font;
}

QStringList fittedLines(const QFont& font, const QString& text, int width, int lines) {
    QStringList shown;
    if (width <= 0) return shown;
    const FitQuestion question{font.key(), text, width, lines, -1, false};
    QHash<FitQuestion, QStringList>& found = foundLines();
    if (const auto it = found.constFind(question); it != found.constEnd()) return *it;
    const std::vector<int> starts = lineStarts(font, text, width, lines);
    const QFontMetricsF metrics(font);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // The last line allowed takes the rest of the text.
        const bool last = i + 1 == starts.size();
        const int end = last ? static_cast<int>(text.size()) : starts[i + 1];
        const QString line = text.mid(starts[i], end - starts[i]).simplified();
        shown << (last ? lastLine(metrics, line, width) : metrics.elidedText(line, Qt::ElideRight, width));
    }
    if (found.size() >= kRemembered) found.clear();
    found.insert(question, shown);
    return shown;
}

QString endedInEllipsis(const QFontMetricsF& metrics, const QString& text, double width) {
    const QString ellipsis(QChar(0x2026));
    QString kept;
    for (const QString& word : text.split(' ', Qt::SkipEmptyParts)) {
        const QString longer = kept.isEmpty() ? word : kept + ' ' + word;
        if (metrics.horizontalAdvance(longer + ellipsis) > width) break;
        kept = longer;
    }
    return kept.isEmpty() ? metrics.elidedText(text + ellipsis, Qt::ElideRight, width) : kept + ellipsis;
}

int coverTextLayoutsForTesting() { return textLayouts; }

int linesHeight(const QFont& font, int count) {
    return static_cast<int>(std::ceil(count * QFontMetricsF(font).lineSpacing()));
}

void fitLabelLines(QLabel* label, int size, FontStyle style, int lines, bool shrinks, int width) {
    const QString text = wholeText(label);
    const QFont font = fittedFont(appFont(size, style), text, width, lines, shrinks);
    label->setFont(font);
    const std::vector<int> starts = lineStarts(font, text, width, lines + 1);
    if (static_cast<int>(starts.size()) > lines) {
        const QString shown = text.left(starts[lines - 1]) + fittedLines(font, text, width, lines).last();
        label->setText(shown);
        label->setProperty(kWholeText, text);
        label->setProperty(kShortened, shown);
        label->setAccessibleName(text);
    } else if (label->property(kShortened).isValid()) {
        label->setText(text);
        label->setProperty(kWholeText, QVariant());
        label->setProperty(kShortened, QVariant());
        label->setAccessibleName(QString());
    }
    const int shown = std::clamp(static_cast<int>(starts.size()), 1, lines);
    label->setFixedHeight(QFontMetrics(font).lineSpacing() * shown);
}

}  // namespace vireloom
