#pragma once

class QAbstractButton;
class QWidget;

namespace vireloom {

// Escape, as desktop users expect it: it does what the close (X) or back button of the topmost
// popup, sheet or screen does, by clicking that button, so every rule of the button (a throttle,
// a screen that ignores its close while busy) holds for the key too. Layers are presented screens
// and the widgets marked as layers (popups over a screen): the search for the button ends at the
// topmost visible layer, so Escape does nothing where that layer has no such button, except on a
// bottom sheet that a tap on its dim closes: there Escape is that tap.
class EscapeKey {
public:
    static void markCloseButton(QAbstractButton* button);
    static void markLayer(QWidget* layer);
    // Whether `view` is a presented screen's layer or was marked as one.
    static bool isLayer(const QWidget* view);
    // The button Escape would click in `window` now, if any.
    static QAbstractButton* closeButton(QWidget* window);
    // Clicks it; false when there is none.
    static bool press(QWidget* window);
};

}  // namespace vireloom
