/*
 * Fits a plain-text label's font and lines through LabelFitting and draws the lines itself. fit
 * picks the font from the base font and the room, and records what it was asked, so a repeat with
 * the same inputs does nothing. visibleLines lays the text out at a width in the current font and
 * keeps that result too. heightForWidth and paintEvent both read those lines, so fit has to run
 * first for them to see the fitted font.
 */
#include "LineLimitedLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include "Components/Others/LabelFitting.h"
#include "Extensions/ViewExtensions.h"

namespace vireloom {

LineLimitedLabel* LineLimitedLabel::make(QWidget* parent, int maximumLines, const QColor& color, int size,
                                         FontStyle style, Qt::Alignment alignment) {
    auto* label = new LineLimitedLabel(maximumLines, parent);
    label->setBaseFont(appFont(size, style));
    setTextColor(label, color);
    label->setAlignment(alignment);
    return label;
}

LineLimitedLabel::LineLimitedLabel(int maximumLines, QWidget* parent)
    : QLabel(parent), maximumLines_(maximumLines), baseFont_(font()) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void LineLimitedLabel::setBaseFont(const QFont& font) {
    baseFont_ = font;
    setFont(font);
}

void LineLimitedLabel::fit(int width, int height) {
    const QString shown = text();
    // The current font is compared too: a setFont from outside makes the next fit run again even
    // when nothing else changed.
    if (lastFit_ && lastFit_->width == width && lastFit_->height == height && lastFit_->shrinks == shrinksToLines_ &&
        lastFit_->text == shown && lastFit_->base == baseFont_ && lastFit_->fitted == font())
        return;
    const QFont fitted = fittedFont(baseFont_, shown, width, maximumLines_, shrinksToLines_, height);
    if (fitted != font()) setFont(fitted);
    lastFit_ = Fit{baseFont_, shown, width, height, shrinksToLines_, fitted};
}

QStringList LineLimitedLabel::visibleLines(int width) const {
    if (width < 0) width = this->width();
    const QString shown = text();
    // Kept in a mutable field so that this const method, called by both heightForWidth and paint,
    // lays the text out again only when the width, text or font changed.
    if (!lastLines_ || lastLines_->width != width || lastLines_->text != shown || lastLines_->font != font())
        lastLines_ = Lines{font(), shown, width, fittedLines(font(), shown, width, maximumLines_)};
    return lastLines_->lines;
}

int LineLimitedLabel::heightForWidth(int width) const {
    // An empty text, or a width of 0, gives no lines and so a height of 0.
    return linesHeight(font(), static_cast<int>(visibleLines(width).size()));
}

void LineLimitedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QStringList lines = visibleLines();
    const double lineHeight = QFontMetricsF(font()).lineSpacing();
    const double total = lines.size() * lineHeight;
    double y = 0;
    // Worked: three lines of 20 px in a 70 px label start at y 10 when bottom-aligned and at y 5
    // when centred; top alignment keeps 0.
    if (alignment() & Qt::AlignBottom) y = height() - total;
    else if (alignment() & Qt::AlignVCenter) y = (height() - total) / 2;
    for (const QString& line : lines) {
        // Each line is centred vertically in its own band, and only the horizontal part of the
        // label's alignment is passed on.
        painter.drawText(QRectF(0, y, width(), lineHeight), static_cast<int>(alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

}  // namespace vireloom
