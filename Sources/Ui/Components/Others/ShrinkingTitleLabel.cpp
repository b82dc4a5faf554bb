/*
 * A word-wrapping label that fits its text into maximumLines by lowering the font size one pixel
 * at a time. linesAt counts the lines by laying out the text, as the label would, in a scratch
 * QTextDocument. fitToWidth uses linesAt to choose the size, and heightForWidth reports the height
 * of at most maximumLines lines at the current font.
 */
#include "ShrinkingTitleLabel.h"

#include <QFontMetrics>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace vireloom {

ShrinkingTitleLabel::ShrinkingTitleLabel(int maximumLines, const QFont& baseFont, QWidget* parent)
    : QLabel(parent), maximumLines_(std::max(1, maximumLines)), baseFont_(baseFont) {
    setWordWrap(true);
    setFont(baseFont_);
}

int ShrinkingTitleLabel::linesAt(const QFont& font, int width) const {
    // Laid out as the label lays out its (plain or rich) text.
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text())))
        document.setHtml(text());
    else
        document.setPlainText(text());
    document.setTextWidth(std::max(1, width));
    const double line = QFontMetricsF(font).lineSpacing();
    // The 0.25 tolerance keeps a slight overshoot from counting as a line: a height of 2.2 lines
    // gives ceil(1.95) = 2, while 2.3 gives 3. The result is never below 1.
    return std::max(1, static_cast<int>(std::ceil(document.size().height() / line - 0.25)));
}

void ShrinkingTitleLabel::fitToWidth(int width) {
    QFont font = baseFont_;
    // With a base of 20 px, shrinking stops at 10. A font sized in points reports pixelSize -1, so
    // the loop then never runs.
    const int smallest = std::max(1, baseFont_.pixelSize() / 2);
    while (font.pixelSize() > smallest && linesAt(font, width) > maximumLines_) font.setPixelSize(font.pixelSize() - 1);
    setFont(font);
    updateGeometry();
}

int ShrinkingTitleLabel::heightForWidth(int width) const {
    // Capped at maximumLines, so a text that still does not fit at the smallest size is cut below
    // the last line.
    const int lines = std::min(maximumLines_, linesAt(font(), width));
    return static_cast<int>(std::ceil(lines * QFontMetricsF(font()).lineSpacing()));
}

}  // namespace vireloom
