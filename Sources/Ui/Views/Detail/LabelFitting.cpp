#include "LabelFitting.h"

#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace vireloom {

namespace {
int lineCount(const QFont& font, const QString& text, int width) {
    const QFontMetrics metrics(font);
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
}  // namespace

void fitLabelLines(QLabel* label, int size, FontStyle style, int lines, bool shrinks, int width) {
    QFont font = appFont(size, style);
    const QString text = label->text();
    const auto tooLarge = [&] {
        return widestWord(font, text) > width || (shrinks && lineCount(font, text, width) > lines);
    };
    const double smallest = font.pixelSize() / 2.0;
    while (font.pixelSize() > smallest && tooLarge()) font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    const int shown = std::min(lines, lineCount(font, label->text(), width));
    label->setFixedHeight(QFontMetrics(font).lineSpacing() * shown);
}

}  // namespace vireloom
