/*
 * Fits text into a wrapping label by shrinking the font, then cutting the text to a line count
 * with an ellipsis. The label's whole text and the shortened text are kept as dynamic properties.
 * A later call can then tell whether the current text is its own shortened output and start again
 * from the whole text.
 */
#include "LabelFitting.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace vireloom {

namespace {
// A label whose text was shortened keeps the whole text beside it, to be fitted again from.
constexpr const char* kWholeText = "vireloomWholeText";
constexpr const char* kShortened = "vireloomShortenedText";

int lineCount(const QFont& font, const QString& text, int width) {
    const QFontMetrics metrics(font);
    // The very tall rectangle lets the text wrap freely; the width is kept at least 1, and empty
    // text still counts as one line.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text);
    return std::max(1, static_cast<int>(std::ceil(bounds.height() / static_cast<double>(metrics.lineSpacing()))));
}

// Wrapping breaks lines between words only: a word wider than the line is cut at both sides.
int widestWord(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}

// The first `lines` lines of the wrapped text, the last one ending in an ellipsis.
QString shortened(const QFont& font, const QString& text, int width, int lines) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int kept = 0;
    // Lays out all but the last allowed line and records where it ended; with lines = 1 nothing is
    // laid out and kept stays 0.
    for (int i = 0; i < lines - 1; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        kept = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // The remainder is elided to a single line, so the result has at most `lines` lines.
    return text.left(kept) + QFontMetrics(font).elidedText(text.mid(kept).trimmed(), Qt::ElideRight, width);
}

QString wholeText(const QLabel* label) {
    const QVariant shortenedText = label->property(kShortened);
    // If the text differs from the stored shortened text, it was replaced from outside and is
    // taken as the new whole text.
    if (shortenedText.isValid() && shortenedText.toString() == label->text()) return label->property(kWholeText).toString();
    return label->text();
}
}  // namespace

void fitLabelLines(QLabel* label, int size, FontStyle style, int lines, bool shrinks, int width) {
    QFont font = appFont(size, style);
    const QString text = wholeText(label);
    const auto tooLarge = [&] {
        return widestWord(font, text) > width || (shrinks && lineCount(font, text, width) > lines);
    };
    // For size 20 the smallest size reached is 10; for 15 it is 7, the first whole size at or
    // below 7.5.
    const double smallest = font.pixelSize() / 2.0;
    while (font.pixelSize() > smallest && tooLarge()) font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    if (lineCount(font, text, width) > lines) {
        const QString shown = shortened(font, text, width, lines);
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
    // Measured on the text actually shown: three allowed lines holding a two-line text give a
    // height of two line spacings.
    const int shown = std::min(lines, lineCount(font, label->text(), width));
    label->setFixedHeight(QFontMetrics(font).lineSpacing() * shown);
}

}  // namespace vireloom
