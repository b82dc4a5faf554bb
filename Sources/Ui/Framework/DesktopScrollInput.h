#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class QAbstractScrollArea;
class QMouseEvent;
class QWheelEvent;
class QWidget;

namespace vireloom {

// How a mouse and a wheel move a scrolling view on the desktop, the same for every scrolling view:
// - a wheel's vertical steps scroll a view that only scrolls sideways along its row;
// - a drag with the left button (pressed on the view or anything inside it) scrolls it once the
//   pointer moved farther than the platform's drag distance along the view's axis; from then on the
//   press no longer counts as a tap: the widget under it gets a release far outside itself, so a
//   button stays unclicked and a cell stays unselected;
// - the release hands the drag's speed to the view (a glide, or a snap to the nearest page).
// Views inside views: the innermost one that can move along the drag or wheel takes it.
class DesktopScrollInput : public QObject {
    Q_OBJECT
public:
    struct Target {
        std::function<QPointF()> offset;
        std::function<QPointF()> minOffset;
        std::function<QPointF()> maxOffset;
        // Moves at once (no animation); the view reports its scroll.
        std::function<void(QPointF)> setOffset;
        // A drag that started at `start` ended; `velocity` in pixels per second towards larger offsets.
        std::function<void(QPointF start, QPointF velocity)> endDrag;
        // Whether the view moves by whole pages, and a wheel step's move by one (direction -1 or 1).
        std::function<bool()> pages;
        std::function<void(int direction)> wheelPage;
        std::function<bool()> enabled;
        std::function<bool()> horizontalOnly;
        // A press stops what still moves (a glide).
        std::function<void()> stop;
    };

    // A flick faster than this (pixels per second) glides on after the release.
    static constexpr double flickSpeed = 400;
    static constexpr double glideSeconds = 0.6;

    // Watches `host` and every widget that is or comes inside it; lives as long as `host`.
    DesktopScrollInput(QWidget* host, Target target);
    ~DesktopScrollInput() override;

    // The layer for a scroll area: its scroll bars hold the offset; a flick glides.
    static DesktopScrollInput* attach(QAbstractScrollArea* area);

    bool isDragging() const { return dragging_; }
    QWidget* host() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QObject* object);
    bool canMove(Qt::Orientation axis) const;
    bool wheel(QWidget* receiver, QWheelEvent* event);
    bool mouse(QWidget* receiver, QMouseEvent* event);
    // The innermost layer around `widget` (from `widget` up) that can move along `axis`.
    static DesktopScrollInput* innermostFor(QWidget* widget, Qt::Orientation axis);

    QPointer<QWidget> host_;
    Target target_;
    bool pressed_ = false;
    bool dragging_ = false;
    Qt::Orientation dragAxis_ = Qt::Horizontal;
    QPointF pressGlobal_;
    QPointF pressOffset_;
    ulong pressStamp_ = 0;
    QPointF lastGlobal_;
    ulong lastStamp_ = 0;
    QPointF velocity_;
    int wheelRest_ = 0;  // angle delta not yet turned into a page
};

}  // namespace vireloom
