#pragma once
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class QAbstractScrollArea;
class QWidget;

namespace vireloom {

// How the mouse and the wheel move what scrolls, one rule for the whole app. Each part that moves
// under the pointer is a participant: every scroll area (QAbstractScrollArea, given one when it is
// first shown), a collection view, a screen's scrolling page, a sheet that a drag pulls down, the
// reader's page strip. One filter on the application routes the pointer to them:
// - the wheel goes to the innermost participant under the pointer that can move its way, then
//   outward; vertical notches move a row that scrolls only sideways where nothing around it can move
//   up or down. The notches of one turn of the wheel, the pointer resting, keep to what lay under the
//   pointer where the turn began, so a page that moves under a resting pointer does not hand the wheel
//   to what comes under it. The parts of a notch that arrives in parts (a high-resolution wheel, a
//   touchpad) add up to the whole notch: each participant keeps what its last move left over;
// - a press belongs to the widget it pressed until its release. Once the pointer has travelled farther
//   than the platform's drag distance along a direction a participant around the press can move, the
//   innermost such participant takes the drag: the pressed widget gets a release far outside itself,
//   so a button stays unclicked and a cell unselected; the drag ends at the release, wherever it lands,
//   handing its speed to the participant (a glide, a snap to a page, a sheet's snap back or dismissal).
//   Moves over another window (a menu that opened during the press) are that window's, no drag. What
//   a release that no drag took does is the pressed widget's: a tap, as TapGesture says, or nothing;
// - a press on text that can be selected, on a slider or on a widget marked with keepDrag keeps its
//   drag; inside a widget marked with keepPointer, the wheel and the drag are the widget's own;
// - an overlay (a card and its dim over a screen) ends the road: the wheel and a drag over it move
//   what scrolls inside it and nothing under it.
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
        // What the participant takes: the wheel, a drag.
        bool wheel = true;
        bool drag = true;
    };

    // A flick faster than this (pixels per second) glides on after the release.
    static constexpr double flickSpeed = 400;
    static constexpr double glideSeconds = 0.6;

    // Makes `host` a participant; the input lives as long as `host`.
    DesktopScrollInput(QWidget* host, Target target);
    ~DesktopScrollInput() override;

    // The participant for a scroll area: its scroll bars hold the offset; a flick glides. Every scroll
    // area gets one when it is first shown, unless it keeps the pointer.
    static DesktopScrollInput* attach(QAbstractScrollArea* area);
    // The participant whose host is `host`, if any.
    static DesktopScrollInput* of(const QWidget* host);
    // A press on `widget` or inside it keeps its drag (it draws, selects or slides with it).
    static void keepDrag(QWidget* widget);
    // The wheel and the drag inside `widget` are its own: no participant takes them.
    static void keepPointer(QWidget* widget);
    // Nothing under `overlay` (a card and its dim laid over a screen) takes the wheel or a drag that
    // begins over it.
    static void markOverlay(QWidget* overlay);
    // Starts routing the pointer (once; the first participant or window does it).
    static void install();

    bool isDragging() const;
    QWidget* host() const;

private:
    friend class PointerRouter;
    bool canMove(Qt::Orientation axis, double towards) const;
    Qt::Orientation wheelAxis(bool sideways) const;
    bool turnWheel(Qt::Orientation axis, double pixels, int angle);

    QPointer<QWidget> host_;
    Target target_;
    int wheelRest_ = 0;  // angle delta not yet turned into a page
    // What the wheel's last move left over, below what the view moves by, and where it left the view.
    QPointF wheelCarry_;
    QPointF wheelLeftAt_;
};

}  // namespace vireloom
