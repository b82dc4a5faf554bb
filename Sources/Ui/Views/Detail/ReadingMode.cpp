/*
 * Keeps a widget's alpha in its "viewAlpha" property and draws it through a QGraphicsOpacityEffect
 * that exists only while alpha is below 1. Reading it back gives 1 when the property was never
 * set.
 */
#include "ReadingMode.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace vireloom {

void setViewAlpha(QWidget* view, double alpha) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    // Any value of 1 or more, for example 1.5, removes the effect and is stored as exactly 1.0.
    if (alpha >= 1.0) {
        if (effect) view->setGraphicsEffect(nullptr);
        view->setProperty("viewAlpha", 1.0);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
    view->setProperty("viewAlpha", alpha);
}

double viewAlpha(const QWidget* view) {
    const QVariant value = view->property("viewAlpha");
    return value.isValid() ? value.toDouble() : 1.0;
}

}  // namespace vireloom
