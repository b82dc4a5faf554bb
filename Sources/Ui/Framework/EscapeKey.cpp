#include "EscapeKey.h"

#include <QAbstractButton>
#include <QWidget>

#include "Framework/PresentationContainer.h"

namespace vireloom {

namespace {

constexpr const char* kCloseButton = "escapeClosesLayer";
constexpr const char* kLayer = "escapeLayer";

bool layerOrSheet(const QWidget* w) {
    return w->property(kLayer).toBool() || qobject_cast<const PresentationContainer*>(w) != nullptr;
}

// Whether a click could reach the button now: something in front of all of it (a busy screen's
// spinner layer) keeps Escape from it as it keeps the mouse.
bool reachable(QAbstractButton* button) {
    QWidget* top = button->window();
    const QRect r = button->rect();
    if (r.width() < 5 || r.height() < 5) return false;
    const QPoint samples[] = {r.center(), r.topLeft() + QPoint(2, 2), r.topRight() + QPoint(-2, 2),
                              r.bottomLeft() + QPoint(2, -2), r.bottomRight() + QPoint(-2, -2)};
    for (const QPoint& p : samples) {
        QWidget* hit = top->childAt(button->mapTo(top, p));
        if (hit == button || button->isAncestorOf(hit)) return true;
    }
    return false;
}

// Topmost first; `stop` once a layer without a close button was searched (`stoppedAt` is that
// layer), or the close button of the topmost screen is covered.
QAbstractButton* search(QWidget* parent, bool& stop, QWidget*& stoppedAt) {
    const QObjectList& children = parent->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* child = qobject_cast<QWidget*>(*it);
        if (!child || child->isHidden() || child->isWindow()) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(child); button && button->property(kCloseButton).toBool()) {
            if (!button->isEnabled()) continue;
            if (reachable(button)) return button;
            stop = true;
            return nullptr;
        }
        if (QAbstractButton* found = search(child, stop, stoppedAt)) return found;
        if (stop) return nullptr;
        if (layerOrSheet(child)) {
            stop = true;
            stoppedAt = child;
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace

void EscapeKey::markCloseButton(QAbstractButton* button) { button->setProperty(kCloseButton, true); }

void EscapeKey::markLayer(QWidget* layer) { layer->setProperty(kLayer, true); }

bool EscapeKey::isLayer(const QWidget* view) { return view && layerOrSheet(view); }

QAbstractButton* EscapeKey::closeButton(QWidget* window) {
    bool stop = false;
    QWidget* stoppedAt = nullptr;
    return window ? search(window, stop, stoppedAt) : nullptr;
}

bool EscapeKey::press(QWidget* window) {
    if (!window) return false;
    bool stop = false;
    QWidget* stoppedAt = nullptr;
    if (QAbstractButton* button = search(window, stop, stoppedAt)) {
        button->click();
        return true;
    }
    // A sheet without such a button closes as a tap on its dim closes it, where it allows that.
    auto* sheet = qobject_cast<PresentationContainer*>(stoppedAt);
    if (!sheet || !sheet->dismissesOnDimTap()) return false;
    sheet->tapDim();
    return true;
}

}  // namespace vireloom
