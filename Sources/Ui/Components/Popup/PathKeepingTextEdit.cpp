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

void PathKeepingTextEdit::mousePressEvent(QMouseEvent* event) {
    const bool afterDoubleClick = doubleClicked_;
    doubleClicked_ = false;
    QTextEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    // The text's own triple-click (a press soon after a double-click, near it) selects the paragraph; on
    // the path, the path is what the person means.
    const QTextCursor cursor = textCursor();
    const bool tripleClick = afterDoubleClick && cursor.hasSelection() &&
                             cursor.selectionStart() == cursor.block().position() &&
                             cursor.selectionEnd() == cursor.block().position() + cursor.block().length() - 1;
    pathHeld_ = tripleClick && onPath(event->position());
    if (pathHeld_) selectPath();
}

void PathKeepingTextEdit::mouseMoveEvent(QMouseEvent* event) {
    QTextEdit::mouseMoveEvent(event);
    // Only a drag moves the selection: one the keys changed stays as they left it under a passing pointer.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    // A hand that trembles after a double- or triple-click on the path keeps it, rather than the text's
    // own word or paragraph.
    if (pathHeld_ && onPath(event->position())) selectPath();
    else keepPathWhole();
}

void PathKeepingTextEdit::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !dragging_) return;
    // The release of a press on the selected path that might have begun dragging it clears the selection.
    if (pathHeld_ && onPath(event->position())) selectPath();
    else keepPathWhole();
    dragging_ = pathHeld_ = false;
}

void PathKeepingTextEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    QTextEdit::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton) return;
    dragging_ = doubleClicked_ = true;
    pathHeld_ = onPath(event->position());
    if (pathHeld_) selectPath();
}

void PathKeepingTextEdit::selectPath() {
    QTextCursor whole(document());
    whole.setPosition(pathStart_);
    whole.setPosition(pathStart_ + static_cast<int>(path_.size()), QTextCursor::KeepAnchor);
    setTextCursor(whole);
}

bool PathKeepingTextEdit::onPath(QPointF point) const {
    const int at = characterAt(point);
    return pathStart_ >= 0 && at >= pathStart_ && at < pathStart_ + static_cast<int>(path_.size());
}

void PathKeepingTextEdit::keepPathWhole() {
    QTextCursor cursor = textCursor();
    if (pathStart_ < 0 || !cursor.hasSelection()) return;
    const int end = pathStart_ + static_cast<int>(path_.size());
    const int from = cursor.selectionStart(), to = cursor.selectionEnd();
    if (from >= end - 1 || to == end) return;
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
