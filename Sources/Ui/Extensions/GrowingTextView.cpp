/*
 * Makes a plain text editor size itself to its content. Every text change, font change or new
 * limit runs refresh(). refresh() shows the placeholder label only while the document is empty,
 * lays the label over the text area, and fixes the widget's height to fittingHeight(). The label
 * is a child of the viewport, so resizeEvent has to place it again by hand.
 */
#include "GrowingTextView.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLabel>
#include <QTextDocument>
#include <cmath>

namespace vireloom {

GrowingTextView::GrowingTextView(QWidget* parent) : QPlainTextEdit(parent), placeholderLabel_(new QLabel(viewport())) {
    placeholderLabel_->setWordWrap(true);
    placeholderLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Clicks pass through the placeholder to the editor under it.
    placeholderLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = placeholderLabel_->palette();
    palette.setColor(QPalette::WindowText, QColor(0xAA, 0xAA, 0xAA));
    placeholderLabel_->setPalette(palette);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    refresh();
}

void GrowingTextView::setPlaceholder(const QString& text) {
    placeholderLabel_->setText(text);
    refresh();
}

QString GrowingTextView::placeholder() const { return placeholderLabel_->text(); }

void GrowingTextView::setMinHeight(int height) {
    minHeight_ = height;
    refresh();
}

void GrowingTextView::setMaxHeight(int height) {
    maxHeight_ = height;
    refresh();
}

int GrowingTextView::fittingHeight() const {
    const QFontMetricsF metrics(font());
    // A plain text document's layout reports its height in lines, not pixels; an empty document
    // still counts as one line.
    const double lines = std::max<qreal>(1, document()->documentLayout()->documentSize().height());
    const int margins = contentsMargins().top() + contentsMargins().bottom();
    const double content = lines * metrics.lineSpacing() + 2 * document()->documentMargin() + margins;
    // Three lines at 20 px spacing, a document margin of 4 and 2 px of frame give 60 + 8 + 2 = 70
    // before the clamp. The upper bound is raised to the minimum so that a maximum below it cannot
    // invert the clamp's range.
    return std::clamp(static_cast<int>(std::ceil(content)), minHeight_, std::max(minHeight_, maxHeight_));
}

void GrowingTextView::refresh() {
    placeholderLabel_->setFont(font());
    placeholderLabel_->setVisible(document()->isEmpty());
    const int inset = static_cast<int>(document()->documentMargin());
    placeholderLabel_->setGeometry(inset, inset, std::max(0, viewport()->width() - 2 * inset),
                                   std::max(0, viewport()->height() - 2 * inset));
    const int height = fittingHeight();
    // The height is set only when it differs from the current one.
    if (height != this->height()) setFixedHeight(height);
}

void GrowingTextView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const int inset = static_cast<int>(document()->documentMargin());
    placeholderLabel_->setGeometry(inset, inset, std::max(0, viewport()->width() - 2 * inset),
                                   std::max(0, viewport()->height() - 2 * inset));
}

void GrowingTextView::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) refresh();
}

}  // namespace vireloom
