/*
 * Sets the palette's Window colour and turns on auto-fill; together these make Qt paint that
 * colour behind the children.
 */
#include "Background.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace vireloom {

void fillBackground(QWidget* view, const QColor& color) {
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, color);
    view->setPalette(palette);
    view->setAutoFillBackground(true);
}

}  // namespace vireloom
