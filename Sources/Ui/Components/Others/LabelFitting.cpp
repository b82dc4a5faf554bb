#include "LabelFitting.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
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

// Where the lines of `text` start when it is wrapped between words at `width`; at most `most` lines
// are laid out. A word wider than the line keeps a line of its own and runs past its end.
std::vector<int> lineStarts(const QFont& font, const QString& text, int width, int most) {
    std::vector<int> starts;
    if (text.isEmpty() || most <= 0) return starts;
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
qreal widestWord(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& word : text.split(spaces(), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// The last line allowed: the rest of the text when it fits, else as many of its words as fit before
// an ellipsis. Only a first word too wide for the line even alone is cut, ending in the ellipsis.
QString lastLine(const QFontMetricsF& metrics, const QString& rest, int width) {
    if (metrics.horizontalAdvance(rest) <= width) return rest;
    const QString ellipsis(QChar(0x2026));
    QString kept;
    for (const QString& word : rest.split(' ', Qt::SkipEmptyParts)) {
        const QString longer = kept.isEmpty() ? word : kept + ' ' + word;
        if (metrics.horizontalAdvance(longer + ellipsis) > width) break;
        kept = longer;
    }
    return kept.isEmpty() ? metrics.elidedText(rest, Qt::ElideRight, width) : kept + ellipsis;
}

QString wholeText(const QLabel* label) {
    const QVariant shortenedText = label->property(kShortened);
    if (shortenedText.isValid() && shortenedText.toString() == label->text()) return label->property(kWholeText).toString();
    return label->text();
}
}  // namespace

QFont fittedFont(const QFont& base, const QString& text, int width, int lines, bool shrinks, int height) {
    QFont font = base;
    const auto tooLarge = [&] {
        if (widestWord(font, text) > width) return true;
        const std::vector<int> starts = lineStarts(font, text, width, lines + 1);
        const int taken = static_cast<int>(starts.size());
        // A shortened text keeps at least the first word of its last line, followed by the ellipsis.
        if (lines > 0 && taken > lines) {
            const QString lastWord =
                text.mid(starts[lines - 1]).section(spaces(), 0, 0, QString::SectionSkipEmpty);
            if (QFontMetricsF(font).horizontalAdvance(lastWord + QChar(0x2026)) > width) return true;
        }
        return (shrinks && taken > lines) || (height >= 0 && linesHeight(font, std::min(taken, lines)) > height);
    };
    const double smallest = base.pixelSize() / 2.0;
    while (font.pixelSize() > smallest && font.pixelSize() > 1 && tooLarge()) font.setPixelSize(font.pixelSize() - 1);
    return font;
}

QStringList fittedLines(const QFont& font, const QString& text, int width, int lines) {
    QStringList shown;
    if (width <= 0) return shown;
    const std::vector<int> starts = lineStarts(font, text, width, lines);
    const QFontMetricsF metrics(font);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        // The last line allowed takes the rest of the text.
        const bool last = i + 1 == starts.size();
        const int end = last ? static_cast<int>(text.size()) : starts[i + 1];
        const QString line = text.mid(starts[i], end - starts[i]).simplified();
        shown << (last ? lastLine(metrics, line, width) : metrics.elidedText(line, Qt::ElideRight, width));
    }
    return shown;
}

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
