#pragma once
#include <QPoint>
#include <QPointer>

class QWidget;

namespace vireloom::test {

// Real input as the window system delivers it: each event goes to the widget under the pointer
// (the one that took the press keeps the drag) and travels up its parents when ignored.

// The deepest visible widget at `pos` (in `top`'s coordinates), or `top` itself.
QWidget* widgetAt(QWidget* top, QPoint pos);
// One wheel notch (120 per step of the angle), spontaneous like a real one.
void wheelAt(QWidget* top, QPoint pos, QPoint angleDelta);
// A wheel event of a high-resolution wheel or a touchpad: a part of a notch, with the platform's pixel
// delta where it gives one.
void wheelAt(QWidget* top, QPoint pos, QPoint angleDelta, QPoint pixelDelta);
// Left button down at `from`, moves in `steps` of `msPerStep`, up at `to`.
void dragAt(QWidget* top, QPoint from, QPoint to, int steps = 8, int msPerStep = 16);
void clickAt(QWidget* top, QPoint pos);

// A hand on the mouse, at points in `top`'s coordinates: the left button goes down on the widget under
// the pointer, which keeps the moves and the release, unless a popup window (a menu) opened meanwhile:
// the window system gives that one the pointer.
class Hand {
public:
    Hand(QWidget* top, QPoint at);
    // Moves to `to` in `steps` of `msPerStep`.
    void moveTo(QPoint to, int steps = 8, int msPerStep = 16);
    // Lets the button go where the pointer is.
    void release(int msAfter = 16);

private:
    QWidget* receiver() const;

    QWidget* top_;
    QPointer<QWidget> pressed_;
    QPoint at_;
};

}  // namespace vireloom::test
