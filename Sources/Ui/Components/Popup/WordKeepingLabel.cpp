#include "WordKeepingLabel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace vireloom {

namespace {

double widthOf(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

// The label's font, made smaller a pixel at a time (down to half) until `word` fits `width`.
QFont fittedFont(QFont font, const QString& word, int width) {
    const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const int smallest = std::max(1, size / 2);
    for (int px = size; px >= smallest; --px) {
        font.setPixelSize(px);
        if (widthOf(font, word) <= width) break;
    }
    return font;
}

}  // namespace

WordKeepingLabel::WordKeepingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

std::vector<WordKeepingLabel::Line> WordKeepingLabel::linesFor(int width) const {
    width = std::max(1, width);
    std::vector<Line> lines;
    const QFont base = font();
    for (const QString& paragraph : text().split('\n')) {
        QString current;
        const auto flush = [&] {
            lines.push_back({current, base});
            current.clear();
        };
        const QStringList words = paragraph.split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) flush();
        for (const QString& word : words) {
            if (widthOf(base, word) > width) {
                // Its own line, as large as fits; at half size and still too wide, cut where lines end.
                if (!current.isEmpty()) flush();
                const QFont small = fittedFont(base, word, width);
                QString rest = word;
                while (!rest.isEmpty()) {
                    int take = static_cast<int>(rest.size());
                    while (take > 1 && widthOf(small, rest.left(take)) > width) --take;
                    lines.push_back({rest.left(take), small});
                    rest.remove(0, take);
                }
                continue;
            }
            const QString joined = current.isEmpty() ? word : current + ' ' + word;
            if (current.isEmpty() || widthOf(base, joined) <= width) {
                current = joined;
            } else {
                flush();
                current = word;
            }
        }
        if (!current.isEmpty()) flush();
    }
    return lines;
}

int WordKeepingLabel::heightForWidth(int width) const {
    if (text().isEmpty()) return 0;
    int height = 0;
    for (const Line& line : linesFor(width)) height += QFontMetrics(line.font).lineSpacing();
    return height;
}

QSize WordKeepingLabel::sizeHint() const {
    const int width = std::max(1, this->width());
    return {width, heightForWidth(width)};
}

QSize WordKeepingLabel::minimumSizeHint() const { return {0, 0}; }

void WordKeepingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    int top = 0;
    for (const Line& line : linesFor(width())) {
        const QFontMetrics metrics(line.font);
        painter.setFont(line.font);
        painter.drawText(QPoint(0, top + metrics.ascent()), line.text);
        top += metrics.lineSpacing();
    }
}

}  // namespace vireloom
