/*
 * Makes a QLabel that paints its text cut to one line with a trailing ellipsis, measured against
 * the contents rectangle at every paint, while text() keeps the full string.
 */
#include "ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace vireloom {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

QString ElidedLabel::shownText() const {
    const QRect box = contentsRect();
    return fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
}

QSize ElidedLabel::minimumSizeHint() const {
    // Any width will do: the text gives way to the ellipsis.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = contentsRect();
    // Draws through the style so the alignment is mirrored for right-to-left layouts.
    style()->drawItemText(&painter, box, static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())), palette(), isEnabled(),
                          shownText(), foregroundRole());
}

}  // namespace vireloom
