/*
 * Draws styled runs through one QTextDocument, wrapped at the widget's width and centred
 * vertically. text_ mirrors the runs' plain characters, so indices from characterIndexAt line up
 * with the runs. heightForWidth and sizeHint set the document's text width temporarily and then
 * restore it, which is why the const methods can work on the mutable document. characterIndexAt
 * maps a point to a character by walking the laid-out lines.
 */
#include "AttributedLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextLayout>
#include <cmath>

namespace vireloom {

AttributedLabel::AttributedLabel(QWidget* parent) : QWidget(parent) {
    // No margin, so the document's size is the text's own size.
    document_.setDocumentMargin(0);
    document_.setUndoRedoEnabled(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets layouts ask heightForWidth, since the wrapped height depends on the width given.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AttributedLabel::setRuns(const std::vector<Run>& runs) {
    document_.clear();
    text_.clear();
    QTextCursor cursor(&document_);
    for (const auto& run : runs) {
        QTextCharFormat format;
        format.setFont(run.font);
        format.setForeground(run.color);
        format.setFontUnderline(run.underline);
        if (run.underline) format.setUnderlineColor(run.color);
        // insertText never reads markup; a "\n" becomes a new block of one character, as in text_.
        cursor.insertText(run.text, format);
        text_ += run.text;
    }
    // The document is laid out again at the current width before the new size is reported.
    document_.setTextWidth(width());
    updateGeometry();
    update();
}

int AttributedLabel::heightForWidth(int width) const {
    // The kept width is restored so the layout used for painting is unchanged.
    const double kept = document_.textWidth();
    document_.setTextWidth(width);
    const int h = static_cast<int>(std::ceil(document_.size().height()));
    document_.setTextWidth(kept);
    return h;
}

QSize AttributedLabel::sizeHint() const {
    const double kept = document_.textWidth();
    // A width of -1 turns wrapping off, giving each block's natural one-line width.
    document_.setTextWidth(-1);
    const QSizeF natural = document_.size();
    document_.setTextWidth(kept);
    return {static_cast<int>(std::ceil(natural.width())), static_cast<int>(std::ceil(natural.height()))};
}

// A zero minimum lets layouts narrow the label; the text then wraps taller.
QSize AttributedLabel::minimumSizeHint() const { return {0, 0}; }

void AttributedLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    document_.setTextWidth(width());
}

QPointF AttributedLabel::textOrigin() const {
    document_.setTextWidth(width());
    // Vertically centred: a 60-pixel-tall label with a 40-pixel-tall document draws from y = 10.
    return {0, (height() - document_.size().height()) / 2};
}

void AttributedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.translate(textOrigin());
    document_.drawContents(&painter);
}

int AttributedLabel::characterIndexAt(QPointF point) const {
    if (text_.isEmpty()) return -1;
    const QPointF p = point - textOrigin();
    auto* layout = document_.documentLayout();
    // The line whose band holds the point, else the nearest line above or below the text.
    QTextBlock chosenBlock;
    QTextLine chosenLine;
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
        const QPointF blockTop = layout->blockBoundingRect(block).topLeft();
        QTextLayout* lines = block.layout();
        for (int i = 0; i < lines->lineCount(); ++i) {
            QTextLine line = lines->lineAt(i);
            const double top = blockTop.y() + line.y();
            // Lines come top to bottom, so this keeps the last line whose top is at or above the
            // point. The first line is taken when the point lies above all of them, and the last
            // when it lies below.
            if (!chosenLine.isValid() || p.y() >= top) {
                chosenBlock = block;
                chosenLine = line;
            }
        }
    }
    if (!chosenLine.isValid()) return -1;
    // xToCursor works in the block's coordinates, hence the block's left is subtracted.
    const double x = p.x() - layout->blockBoundingRect(chosenBlock).left();
    int inBlock = chosenLine.xToCursor(x, QTextLine::CursorOnCharacter);
    const int lineEnd = chosenLine.textStart() + chosenLine.textLength();
    // Beside the text: the line's last character (its own break is not one to land on).
    inBlock = std::clamp(inBlock, chosenLine.textStart(), std::max(chosenLine.textStart(), lineEnd - 1));
    // Adding the block's position turns the in-block index into a document index. Each "\n" ends a
    // block and counts as one position, as it does in text_.
    return chosenBlock.position() + inBlock;
}

}  // namespace vireloom
