/*
 * Implements a plain-text label that wraps words and is capped at a number of lines. visibleLines
 * breaks the text with QTextLayout at a given width and is the only source of lines.
 * heightForWidth multiplies their count by the line spacing, and paintEvent draws the same lines
 * itself in place of QLabel's painting, so the measured height and the drawn text agree.
 */
#include "LineLimitedLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

#include "Extensions/ViewExtensions.h"

namespace vireloom {

LineLimitedLabel* LineLimitedLabel::make(QWidget* parent, int maximumLines, const QColor& color, int size,
                                         FontStyle style, Qt::Alignment alignment) {
    auto* label = new LineLimitedLabel(maximumLines, parent);
    label->setFont(appFont(size, style));
    setTextColor(label, color);
    label->setAlignment(alignment);
    return label;
}

LineLimitedLabel::LineLimitedLabel(int maximumLines, QWidget* parent) : QLabel(parent), maximumLines_(maximumLines) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

QStringList LineLimitedLabel::visibleLines(int width) const {
    // The default of -1 means the label's current width.
    if (width < 0) width = this->width();
    QStringList lines;
    const QString content = text();
    // Empty text or a width of 0 gives no lines, so heightForWidth returns 0.
    if (content.isEmpty() || width <= 0) return lines;
    QTextLayout layout(content, font());
    QTextOption option;
    // A word longer than the width is broken mid-word rather than running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // With a limit of 2, the first line wraps normally and the second takes the rest. A limit
        // of 0 or below never matches here, so every line is kept.
        if (lines.size() + 1 == maximumLines_) {
            // The last allowed line takes the rest of the text, elided.
            const QString rest = content.mid(line.textStart()).simplified();
            lines << QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Trimming drops the space a wrap leaves at the line's end.
        lines << content.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int LineLimitedLabel::heightForWidth(int width) const {
    // For example, three lines at a spacing of 18.4 give 55.2, which rounds up to 56.
    return static_cast<int>(std::ceil(visibleLines(width).size() * QFontMetricsF(font()).lineSpacing()));
}

void LineLimitedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QStringList lines = visibleLines();
    const double lineHeight = QFontMetricsF(font()).lineSpacing();
    const double total = lines.size() * lineHeight;
    double y = 0;
    // AlignBottom is tested first; without it or AlignVCenter the lines start at the top.
    if (alignment() & Qt::AlignBottom) y = height() - total;
    else if (alignment() & Qt::AlignVCenter) y = (height() - total) / 2;
    for (const QString& line : lines) {
        // Each line gets its own rectangle, keeping only the horizontal part of alignment() and
        // centring the text in its line height.
        painter.drawText(QRectF(0, y, width(), lineHeight), static_cast<int>(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

}  // namespace vireloom
