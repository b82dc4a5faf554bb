#pragma once
#include "Rx/Observable.h"

class QAbstractButton;
class QWidget;

namespace vireloom {

// A button's clicks as a stream of taps, delivered on the GUI thread. The stream ends when the
// button is destroyed. Throttle it where a screen asks for it (300 ms, latest wins).
Observable<Unit> tapStream(QAbstractButton* button);
// Taps (TapGesture) on any widget, for views that act as a control.
Observable<Unit> tapGestureStream(QWidget* widget);
// The 300 ms, latest-wins throttle that control taps use, on the main scheduler.
Observable<Unit> throttledTaps(const Observable<Unit>& taps);

}  // namespace vireloom
