/*
 * Decides taps and long presses from raw mouse events for a whole widget tree. A press records the
 * pressed widget, its point, its global position, its timestamp and its part, and starts a
 * long-press timer when a hold callback is set. A move beyond the drag distance cancels that
 * timer. A left release then checks the distance, what lies under the release and the part before
 * calling the tap callback. The same state serves two routes: on() makes the gesture a widget's
 * event filter, while ButtonGuard feeds a button's events itself and swaps a release that is no
 * tap for one far outside the button.
 */
#include "TapGesture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {

bool isPress(const QEvent* event) {
    // A double click is a second press, as Qt's own buttons take it.
    return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

// The widget a press on `widget` reaches: itself, or the nearest parent when it lets the mouse through.
QWidget* pressable(QWidget* widget) {
    // The walk stops at a window even when the window lets the mouse through, so it never leaves
    // the window; a null widget gives null.
    while (widget && widget->testAttribute(Qt::WA_TransparentForMouseEvents) && !widget->isWindow())
        widget = widget->parentWidget();
    return widget;
}

// Makes a button's clicks taps: a release that is no tap reaches the button far outside itself.
class ButtonGuard : public QObject {
public:
    explicit ButtonGuard(QAbstractButton* button) : QObject(button), gesture_(new TapGesture(this)) {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        // Only presses, moves and releases reach the gesture; every other event goes on to the
        // button untouched.
        if (!isPress(event) && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A tap, or a release that already lies outside the button, reaches the button as it came;
        // only a release inside the button that is no tap is replaced.
        if (gesture_->feed(button, mouse) != TapGesture::Release::noTap ||
            !button->rect().contains(mouse->position().toPoint()))
            return false;
        // A point this far off lies outside any button's rect, so the button ends its press
        // without a click.
        const QPointF away(-100000, -100000);
        QMouseEvent outside(QEvent::MouseButtonRelease, away, button->mapToGlobal(away), mouse->button(),
                            mouse->buttons(), mouse->modifiers());
        outside.setTimestamp(mouse->timestamp());
        QCoreApplication::sendEvent(button, &outside);
        // Swallowing the original release leaves the button only the replacement to see.
        return true;
    }

private:
    TapGesture* gesture_;
};

}  // namespace

TapGesture::TapGesture(QObject* parent) : QObject(parent) {}

TapGesture* TapGesture::on(QWidget* widget) {
    auto* gesture = new TapGesture(widget);
    widget->installEventFilter(gesture);
    return gesture;
}

void TapGesture::guard(QAbstractButton* button) {
    constexpr const char* kGuarded = "tapGestureGuardsClicks";
    // The property stops a second call from installing a second guard and gesture on the same
    // button.
    if (button->property(kGuarded).toBool()) return;
    button->setProperty(kGuarded, true);
    new ButtonGuard(button);
}

bool TapGesture::withinDragDistance(QPointF from, QPointF to) {
    const QPointF travel = to - from;
    // Uses the larger of the two axis distances: a travel of (3, -8) counts as 8, which is within
    // the distance only where startDragDistance is 8 or more.
    return std::max(std::abs(travel.x()), std::abs(travel.y())) <= QApplication::startDragDistance();
}

bool TapGesture::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // The filter only watches: it returns the base result, so each event still reaches the widget.
    if ((isPress(event) || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) && watched->isWidgetType())
        feed(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
    return QObject::eventFilter(watched, event);
}

TapGesture::Release TapGesture::feed(QWidget* receiver, const QMouseEvent* event) {
    if (isPress(event)) {
        press(receiver, event);
        return Release::none;
    }
    if (event->type() == QEvent::MouseMove) {
        // A move only cancels the long-press timer. A pointer that strays and comes back within
        // the distance still taps, because the release checks the distance again.
        if (pressed_ && pressedWidget_ && !withinDragDistance(pressAt_, inPressed(receiver, event)))
            holdTimer_.dispose();
        return Release::none;
    }
    // Right and middle releases, and releases with no press recorded, change nothing.
    if (event->type() != QEvent::MouseButtonRelease || event->button() != Qt::LeftButton || !pressed_)
        return Release::none;
    // Ends the press: the same release passing on to the parents finds none.
    pressed_ = false;
    holdTimer_.dispose();
    QWidget* pressed = pressedWidget_;
    // A pressed widget that was deleted (the QPointer is null), or a press that became a long
    // press, ends with no tap.
    if (!pressed || held_) return Release::noTap;
    const QPointF at = inPressed(receiver, event);
    if (!withinDragDistance(pressAt_, at) || !landsOnPressed(at)) return Release::noTap;
    const QPoint local = at.toPoint();
    // A press on part 3 and a release on part 4 is no tap; two points with no part both give none
    // and count as equal.
    if (partAt_ && partAt_(local) != pressedPart_) return Release::noTap;
    if (tap_) tap_(pressed, local);
    return Release::tap;
}

void TapGesture::press(QWidget* receiver, const QMouseEvent* event) {
    // A non-left press leaves the state of any open press as it was.
    if (event->button() != Qt::LeftButton) return;
    const QPointF global = event->globalPosition();
    // The press a child ignored, passing on to its parents.
    if (pressed_ && pressedWidget_ && receiver->isAncestorOf(pressedWidget_) && event->timestamp() == pressStamp_ &&
        global == pressGlobal_)
        return;
    // A new press clears the hold flag and replaces everything the previous press recorded.
    pressed_ = true;
    held_ = false;
    pressedWidget_ = receiver;
    pressGlobal_ = global;
    pressStamp_ = event->timestamp();
    pressAt_ = event->position();
    const QPoint local = event->position().toPoint();
    pressedPart_ = partAt_ ? partAt_(local) : std::nullopt;
    // The previous timer is dropped before a new one starts, so only the latest press can fire a
    // long press.
    holdTimer_.dispose();
    if (!hold_) return;
    // The QPointer lets the timer see that the gesture was deleted before the half second passed.
    QPointer<TapGesture> self(this);
    const QPoint screen = global.toPoint();
    holdTimer_ = sharedSchedulers().main->scheduleAfter(longPressSeconds, [self, local, screen] {
        // A release, or a pressed widget that is gone, before the timer fires leaves the long
        // press uncalled.
        if (!self || !self->pressed_ || !self->pressedWidget_) return;
        self->held_ = true;
        self->hold_(self->pressedWidget_, local, screen);
    });
}

QPointF TapGesture::inPressed(QWidget* receiver, const QMouseEvent* event) const {
    if (receiver == pressedWidget_) return event->position();
    // An event passed on to a parent is mapped down into the pressed widget; any other receiver is
    // reached through global coordinates.
    if (receiver->isAncestorOf(pressedWidget_)) return pressedWidget_->mapFrom(receiver, event->position());
    return pressedWidget_->mapFromGlobal(event->globalPosition());
}

bool TapGesture::landsOnPressed(QPointF local) const {
    // A pressed widget that lets the mouse through is judged by the parent that would really take
    // the press.
    QWidget* thing = pressable(pressedWidget_);
    if (!thing) return false;
    QWidget* window = thing->window();
    const QPoint at = pressedWidget_->mapTo(window, local).toPoint();
    QWidget* under = window->childAt(at);
    // childAt gives null where no child lies, so the window itself counts only for points inside
    // it; a point outside the window lands on nothing.
    if (!under && window->rect().contains(at)) under = window;
    return under && (under == thing || thing->isAncestorOf(under));
}

}  // namespace vireloom
