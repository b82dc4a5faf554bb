/*
 * Installs one application-wide event filter that takes keyboard focus from each button as it is
 * polished, unless the button opts in.
 */
#include "KeyboardFocusPolicy.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace vireloom {

void KeyboardFocusPolicy::install() {
    static QPointer<KeyboardFocusPolicy> installed;
    if (installed || !qApp) return;
    installed = new KeyboardFocusPolicy(qApp);
    qApp->installEventFilter(installed);
}

bool KeyboardFocusPolicy::eventFilter(QObject* watched, QEvent* event) {
    // Polish arrives before a widget first shows, so the policy is set before any focus can land.
    if (event->type() == QEvent::Polish) {
        if (auto* button = qobject_cast<QAbstractButton*>(watched);
            button && !button->property("showsKeyboardFocus").toBool())
            button->setFocusPolicy(Qt::NoFocus);
    }
    return false;
}

}  // namespace vireloom
