#include "PathKeepingTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace vireloom {

PathKeepingTextEdit::PathKeepingTextEdit(QWidget* parent) : QTextEdit(parent) {}

void PathKeepingTextEdit::setText(const QString& text, const QString& path) {
    if (toPlainText() != text) setPlainText(text);
    path_ = path;
    pathStart_ = path.isEmpty() ? -1 : static_cast<int>(text.indexOf(path));
}

void PathKeepingTextEdit::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    keepPathWhole();
}

void PathKeepingTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    keepPathWhole();
}

void PathKeepingTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    const int at = characterAt(event->position());
    if (event->button() != Qt::LeftButton || pathStart_ < 0 || at < pathStart_ ||
        at >= pathStart_ + static_cast<int>(path_.size())) {
        QTextEdit::mouseDoubleClickEvent(event);
        return;
    }
    QTextCursor whole(document());
    whole.setPosition(pathStart_);
    whole.setPosition(pathStart_ + static_cast<int>(path_.size()), QTextCursor::KeepAnchor);
    setTextCursor(whole);
    event->accept();
}

void PathKeepingTextEdit::keepPathWhole() {
    QTextCursor cursor = textCursor();
    if (pathStart_ < 0 || !cursor.hasSelection()) return;
    const int end = pathStart_ + static_cast<int>(path_.size());
    const int from = cursor.selectionStart(), to = cursor.selectionEnd();
    if (from < pathStart_ || from >= end - 1 || to == end) return;
    // Past the path: over the punctuation and spaces after it, up to the next word.
    const QString text = toPlainText();
    int after = end;
    while (after < text.size() && (text[after].isPunct() || text[after].isSpace())) ++after;
    if (to < end - 1 || to > after) return;
    const bool forward = cursor.anchor() <= cursor.position();
    QTextCursor whole(document());
    whole.setPosition(forward ? from : end);
    whole.setPosition(forward ? end : from, QTextCursor::KeepAnchor);
    setTextCursor(whole);
}

int PathKeepingTextEdit::characterAt(QPointF point) const {
    const QPointF inDocument = point + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int near = document()->documentLayout()->hitTest(inDocument, Qt::FuzzyHit);
    if (near < 0) return -1;
    const QTextBlock block = document()->findBlock(near);
    const QTextLayout* layout = block.layout();
    const QPointF inBlock = inDocument - layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (inBlock.y() < line.y() || inBlock.y() >= line.y() + line.height()) continue;
        if (inBlock.x() < line.x() || inBlock.x() >= line.x() + line.naturalTextWidth()) return -1;
        return block.position() + line.xToCursor(inBlock.x(), QTextLine::CursorOnCharacter);
    }
    return -1;
}

}  // namespace vireloom
