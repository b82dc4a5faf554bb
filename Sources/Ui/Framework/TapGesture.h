#pragma once
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

#include "Rx/Disposable.h"

class QAbstractButton;
class QMouseEvent;
class QWidget;

namespace vireloom {

// What a tap and a long press are, one rule for the whole app. A tap is a left press and its release on
// the same thing: the release lies within the platform's drag distance of the press, wherever the
// pointer went between; the topmost widget under the release is the pressed one or lies inside it (not a
// card lying over it, nor another window); and where the widget names the parts it holds (a collection
// view's items), the release is on the part that was pressed. A press that became a drag lets go far
// outside what it pressed (DesktopScrollInput), so it taps nothing. A press held for longPressSeconds
// within the drag distance is a long press, and its release no tap.
class TapGesture : public QObject {
public:
    static constexpr double longPressSeconds = 0.5;

    // The part of the pressed widget under a point of it: equal for two points on the same part, none
    // where there is no part.
    using PartAt = std::function<std::optional<int>(QPoint local)>;
    enum class Release { none, tap, noTap };

    explicit TapGesture(QObject* parent);

    // A gesture that watches `widget` (its child, and its event filter).
    static TapGesture* on(QWidget* widget);
    // The button's clicks by the mouse are taps: a release that is none reaches it outside itself.
    static void guard(QAbstractButton* button);
    // Whether a pointer that went from `from` to `to` stayed within the drag distance.
    static bool withinDragDistance(QPointF from, QPointF to);

    void setPartAt(PartAt partAt) { partAt_ = std::move(partAt); }
    // On a tap: the pressed widget and the release's point in it.
    void onTap(std::function<void(QWidget* pressed, QPoint local)> tap) { tap_ = std::move(tap); }
    // On a long press: the pressed widget and the press's point in it and on the screen.
    void onLongPress(std::function<void(QWidget* pressed, QPoint local, QPoint global)> hold) { hold_ = std::move(hold); }

    // A mouse event that `receiver` got. The press goes to the innermost widget first; the same press
    // or release passing on to the parents of a child that ignored it counts once. Says what a release
    // ended (a tap, after its callback ran); none for every other event.
    Release feed(QWidget* receiver, const QMouseEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(QWidget* receiver, const QMouseEvent* event);
    // A point of the event in the pressed widget (the event may reach one of its parents).
    QPointF inPressed(QWidget* receiver, const QMouseEvent* event) const;
    bool landsOnPressed(QPointF local) const;

    PartAt partAt_;
    std::function<void(QWidget*, QPoint)> tap_;
    std::function<void(QWidget*, QPoint, QPoint)> hold_;
    bool pressed_ = false;
    bool held_ = false;
    QPointer<QWidget> pressedWidget_;
    QPointF pressGlobal_;
    QPointF pressAt_;  // in the pressed widget
    quint64 pressStamp_ = 0;
    std::optional<int> pressedPart_;
    Disposable holdTimer_;
};

}  // namespace vireloom
