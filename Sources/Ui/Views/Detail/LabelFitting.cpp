#include "LabelFitting.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <cmath>

namespace vireloom {

namespace {
int lineCount(const QFont& font, const QString& text, int width) {
    const QFontMetrics metrics(font);
    const QRect bounds = metrics.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text);
    return std::max(1, static_cast<int>(std::ceil(bounds.height() / static_cast<double>(metrics.lineSpacing()))));
}
}  // namespace

void fitLabelLines(QLabel* label, int size, FontStyle style, int lines, bool shrinks, int width) {
    QFont font = appFont(size, style);
    if (shrinks) {
        const double smallest = font.pixelSize() / 2.0;
        while (font.pixelSize() > smallest && lineCount(font, label->text(), width) > lines)
            font.setPixelSize(font.pixelSize() - 1);
    }
    label->setFont(font);
    const int shown = std::min(lines, lineCount(font, label->text(), width));
    label->setFixedHeight(QFontMetrics(font).lineSpacing() * shown);
}

}  // namespace vireloom
