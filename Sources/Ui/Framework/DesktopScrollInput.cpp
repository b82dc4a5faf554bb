#include "DesktopScrollInput.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "Framework/AnimatedValue.h"
#include "Rx/Clock.h"

namespace vireloom {

namespace {

constexpr const char* kKeepDrag = "desktopScrollInputKeepsDrag";
constexpr const char* kKeepPointer = "desktopScrollInputKeepsPointer";
constexpr const char* kOverlay = "desktopScrollInputOverlay";
// Notches closer than this, the pointer resting, are one turn of the wheel.
constexpr double kTurnGapSeconds = 0.5;
// A pointer that rested this long before letting go ends its drag without speed.
constexpr ulong kRestBeforeReleaseMs = 100;
// Offsets closer than this to an end count as at it.
constexpr double kAtEnd = 0.5;

QHash<const QWidget*, DesktopScrollInput*>& participants() {
    static QHash<const QWidget*, DesktopScrollInput*> all;
    return all;
}

double along(QPointF p, Qt::Orientation axis) { return axis == Qt::Horizontal ? p.x() : p.y(); }

void setAlong(QPointF& p, Qt::Orientation axis, double value) {
    if (axis == Qt::Horizontal) p.setX(value);
    else p.setY(value);
}

bool selectsByMouse(Qt::TextInteractionFlags flags) { return flags.testFlag(Qt::TextSelectableByMouse); }

// A press on `widget` keeps its drag: it selects text, slides, or was marked so.
bool keepsDrag(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kKeepDrag).toBool() || w->property(kKeepPointer).toBool()) return true;
        if (qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QLineEdit*>(w)) return true;
        if (const auto* label = qobject_cast<const QLabel*>(w); label && selectsByMouse(label->textInteractionFlags()))
            return true;
        if (const auto* text = qobject_cast<const QTextEdit*>(w); text && selectsByMouse(text->textInteractionFlags()))
            return true;
        if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w);
            plain && selectsByMouse(plain->textInteractionFlags()))
            return true;
        if (w->isWindow()) break;
    }
    return false;
}

// The participants around `widget` in its window, the innermost first, up to an overlay that holds it;
// none inside a widget that keeps the pointer.
std::vector<DesktopScrollInput*> participantsAround(const QWidget* widget) {
    std::vector<DesktopScrollInput*> chain;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kKeepPointer).toBool()) return {};
        if (DesktopScrollInput* input = DesktopScrollInput::of(w)) chain.push_back(input);
        if (w->isWindow() || w->property(kOverlay).toBool()) break;
    }
    return chain;
}

// Whether `widget` lies on an overlay, outside any widget that keeps the pointer: what the participants
// on the overlay leave of the wheel goes nowhere.
bool liesOnOverlay(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(kKeepPointer).toBool()) return false;
        if (w->property(kOverlay).toBool()) return true;
        if (w->isWindow()) break;
    }
    return false;
}

}  // namespace

// The one filter on the application that hands the wheel and the drags to the participants.
class PointerRouter : public QObject {
public:
    explicit PointerRouter(QObject* parent) : QObject(parent) {}

    bool isDragging(const DesktopScrollInput* input) const { return input && dragging_ == input; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Polish:
                if (auto* area = qobject_cast<QAbstractScrollArea*>(watched);
                    area && !DesktopScrollInput::of(area) && !area->property(kKeepPointer).toBool())
                    DesktopScrollInput::attach(area);
                return false;
            case QEvent::Wheel:
                if (auto* w = qobject_cast<QWidget*>(watched)) return wheel(w, static_cast<QWheelEvent*>(event));
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::MouseButtonRelease:
                if (sendingCancel_) return false;
                if (auto* w = qobject_cast<QWidget*>(watched)) return mouse(w, static_cast<QMouseEvent*>(event));
                return false;
            default: return false;
        }
    }

private:
    // What lies under the wheel: where a turn goes on with the pointer resting, what lay under it as the
    // turn began. A wheel event that goes on to the parents of a widget that ignored it keeps the same.
    QWidget* underTheWheel(QWidget* receiver, const QWheelEvent* event) {
        const double now = appClock().now();
        if (!(wheelUnder_ && event->globalPosition() == wheelGlobal_ && now - wheelTime_ <= kTurnGapSeconds)) {
            wheelUnder_ = receiver;
            wheelGlobal_ = event->globalPosition();
        }
        wheelTime_ = now;
        return wheelUnder_;
    }

    bool wheel(QWidget* receiver, QWheelEvent* event) {
        const QPoint angle = event->angleDelta();
        const QPoint pixels = event->pixelDelta();
        const bool sideways = angle.isNull() ? std::abs(pixels.x()) > std::abs(pixels.y())
                                             : std::abs(angle.x()) > std::abs(angle.y());
        const int angleStep = sideways ? angle.x() : angle.y();
        const double pixelStep = pixels.isNull() ? angleStep / 2.0 : (sideways ? pixels.x() : pixels.y());
        if (pixelStep == 0) return false;
        // Up or left (a positive step) shows what lies before: towards smaller offsets.
        const double towards = pixelStep > 0 ? -1 : 1;
        const QWidget* under = underTheWheel(receiver, event);
        const auto chain = participantsAround(under);
        const Qt::Orientation axis = sideways ? Qt::Horizontal : Qt::Vertical;
        for (DesktopScrollInput* input : chain)
            if (input->target_.wheel && input->canMove(axis, towards))
                return input->turnWheel(axis, pixelStep, angleStep);
        if (sideways) return liesOnOverlay(under);
        // Vertical notches move a sideways row where nothing around it moves up or down.
        for (DesktopScrollInput* input : chain)
            if (input->target_.wheel && input->wheelAxis(false) == Qt::Horizontal &&
                input->canMove(Qt::Horizontal, towards))
                return input->turnWheel(Qt::Horizontal, pixelStep, angleStep);
        // Over an overlay, no widget under it scrolls by itself either.
        return liesOnOverlay(under);
    }

    bool mouse(QWidget* receiver, QMouseEvent* event) {
        const QPointF global = event->globalPosition();
        switch (event->type()) {
            case QEvent::MouseButtonPress: {
                if (event->button() != Qt::LeftButton) return false;
                // A press that goes on to the parents after a child ignored it is still the same press.
                if (pressed_ && pressStamp_ == event->timestamp() && pressGlobal_ == global) return false;
                // A drag whose release never came ends before the next press.
                if (dragging_) endDrag(false);
                pressed_ = true;
                pressWidget_ = receiver;
                keepsDrag_ = keepsDrag(receiver);
                pressGlobal_ = global;
                pressStamp_ = event->timestamp();
                for (DesktopScrollInput* input : participantsAround(receiver))
                    if (input->target_.stop) input->target_.stop();
                return false;
            }
            case QEvent::MouseMove:
                if (dragging_ && !(event->buttons() & Qt::LeftButton)) {
                    // The button came up where no release reached the app.
                    endDrag(false);
                    return false;
                }
                if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return false;
                // A move over another window (a menu that opened during the press) is no drag of the press.
                if (!dragging_ && pressWidget_ && receiver->window() != pressWidget_->window()) return false;
                if (dragging_) {
                    follow(global, event->timestamp());
                    return true;
                }
                return startDrag(event);
            case QEvent::MouseButtonRelease:
                if (event->button() != Qt::LeftButton || !pressed_) return false;
                pressed_ = false;
                if (!dragging_) return false;
                if (event->timestamp() - lastStamp_ > kRestBeforeReleaseMs) velocity_ = {};
                endDrag(true);
                return true;
            default: return false;
        }
    }

    bool startDrag(QMouseEvent* event) {
        if (keepsDrag_ || !pressWidget_) return false;
        const QPointF global = event->globalPosition();
        const QPointF delta = global - pressGlobal_;
        const Qt::Orientation axis = std::abs(delta.x()) >= std::abs(delta.y()) ? Qt::Horizontal : Qt::Vertical;
        if (std::abs(along(delta, axis)) <= QApplication::startDragDistance()) return false;
        // The content follows the pointer: a pointer moving down shows what lies before.
        const double towards = along(delta, axis) > 0 ? -1 : 1;
        DesktopScrollInput* taker = nullptr;
        for (DesktopScrollInput* input : participantsAround(pressWidget_))
            if (input->target_.drag && input->canMove(axis, towards)) {
                taker = input;
                break;
            }
        if (!taker) return false;
        dragging_ = taker;
        axis_ = axis;
        startOffset_ = taker->target_.offset();
        lastGlobal_ = global;
        lastStamp_ = event->timestamp();
        velocity_ = {};
        // The press becomes a drag: the widget that had it lets go outside itself, and taps nothing.
        sendingCancel_ = true;
        const QPointF away(-100000, -100000);
        QMouseEvent cancel(QEvent::MouseButtonRelease, away, pressWidget_->mapToGlobal(away), Qt::LeftButton,
                           Qt::NoButton, event->modifiers());
        cancel.setTimestamp(event->timestamp());
        QCoreApplication::sendEvent(pressWidget_, &cancel);
        sendingCancel_ = false;
        follow(global, event->timestamp());
        return true;
    }

    void follow(QPointF global, ulong stamp) {
        if (!dragging_) return;
        const DesktopScrollInput::Target& t = dragging_->target_;
        if (stamp > lastStamp_) velocity_ = (global - lastGlobal_) * (-1000.0 / static_cast<double>(stamp - lastStamp_));
        setAlong(velocity_, axis_ == Qt::Horizontal ? Qt::Vertical : Qt::Horizontal, 0);
        lastGlobal_ = global;
        lastStamp_ = stamp;
        QPointF next = t.offset();
        setAlong(next, axis_,
                 std::clamp(along(startOffset_ - (global - pressGlobal_), axis_), along(t.minOffset(), axis_),
                            along(t.maxOffset(), axis_)));
        t.setOffset(next);
    }

    void endDrag(bool withSpeed) {
        QPointer<DesktopScrollInput> ended = dragging_;
        dragging_ = nullptr;
        pressed_ = false;
        if (ended && ended->target_.endDrag) ended->target_.endDrag(startOffset_, withSpeed ? velocity_ : QPointF());
    }

    bool sendingCancel_ = false;
    // The press.
    bool pressed_ = false;
    QPointer<QWidget> pressWidget_;
    bool keepsDrag_ = false;
    QPointF pressGlobal_;
    ulong pressStamp_ = 0;
    // The drag.
    QPointer<DesktopScrollInput> dragging_;
    Qt::Orientation axis_ = Qt::Vertical;
    QPointF startOffset_;
    QPointF lastGlobal_;
    ulong lastStamp_ = 0;
    QPointF velocity_;
    // The turn of the wheel.
    QPointer<QWidget> wheelUnder_;
    QPointF wheelGlobal_;
    double wheelTime_ = 0;
};

namespace {
QPointer<PointerRouter>& router() {
    static QPointer<PointerRouter> installed;
    return installed;
}
}  // namespace

void DesktopScrollInput::install() {
    if (router() || !qApp) return;
    router() = new PointerRouter(qApp);
    qApp->installEventFilter(router());
    // Scroll areas shown before the routing began.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w);
            area && area->testAttribute(Qt::WA_WState_Polished) && !of(area) && !area->property(kKeepPointer).toBool())
            attach(area);
}

QWidget* DesktopScrollInput::host() const { return host_; }

bool DesktopScrollInput::isDragging() const { return router() && router()->isDragging(this); }

DesktopScrollInput::DesktopScrollInput(QWidget* host, Target target)
    : QObject(host), host_(host), target_(std::move(target)) {
    participants().insert(host, this);
    install();
}

DesktopScrollInput::~DesktopScrollInput() {
    for (auto it = participants().begin(); it != participants().end(); ++it)
        if (it.value() == this) {
            participants().erase(it);
            break;
        }
}

DesktopScrollInput* DesktopScrollInput::of(const QWidget* host) { return participants().value(host, nullptr); }

void DesktopScrollInput::keepDrag(QWidget* widget) { widget->setProperty(kKeepDrag, true); }

void DesktopScrollInput::keepPointer(QWidget* widget) { widget->setProperty(kKeepPointer, true); }

void DesktopScrollInput::markOverlay(QWidget* overlay) { overlay->setProperty(kOverlay, true); }

DesktopScrollInput* DesktopScrollInput::attach(QAbstractScrollArea* area) {
    if (DesktopScrollInput* existing = of(area)) return existing;
    // Lists scroll by the pixel, as every other participant does.
    if (auto* list = qobject_cast<QAbstractItemView*>(area)) {
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    QPointer<QAbstractScrollArea> a(area);
    // A plain text edit's vertical bar counts lines.
    const auto lineHeight = [a]() -> double {
        return qobject_cast<QPlainTextEdit*>(a.data()) ? std::max(1, a->fontMetrics().lineSpacing()) : 1;
    };
    const auto barsAt = [a, lineHeight](QPointF o) {
        if (!a) return;
        a->horizontalScrollBar()->setValue(static_cast<int>(std::lround(o.x())));
        a->verticalScrollBar()->setValue(static_cast<int>(std::lround(o.y() / lineHeight())));
    };
    const auto bars = [a, lineHeight](int (QScrollBar::*read)() const) {
        return a ? QPointF((a->horizontalScrollBar()->*read)(), (a->verticalScrollBar()->*read)() * lineHeight())
                 : QPointF();
    };
    Target t;
    t.offset = [bars] { return bars(&QScrollBar::value); };
    t.minOffset = [bars] { return bars(&QScrollBar::minimum); };
    t.maxOffset = [bars] { return bars(&QScrollBar::maximum); };
    t.setOffset = barsAt;
    // The glide: 0..1 from where the drag ended to where the flick carries it.
    auto glide = std::make_shared<AnimatedValue>(0);
    auto path = std::make_shared<std::pair<QPointF, QPointF>>();
    AnimatedValue* moving = glide.get();  // the callback lives in the value itself
    glide->onChange([barsAt, moving, path](double p) {
        // A stop (back to 0) moves nothing; frames and the end do.
        if (!moving->isAnimating() && p != 1) return;
        barsAt(path->first + (path->second - path->first) * p);
    });
    t.stop = [glide] { glide->setValue(0); };
    t.endDrag = [bars, glide, path](QPointF, QPointF velocity) {
        const QPointF from = bars(&QScrollBar::value);
        const QPointF lo = bars(&QScrollBar::minimum), hi = bars(&QScrollBar::maximum);
        QPointF to = from;
        if (std::abs(velocity.x()) > flickSpeed) to.rx() += velocity.x() * glideSeconds / 2;
        if (std::abs(velocity.y()) > flickSpeed) to.ry() += velocity.y() * glideSeconds / 2;
        to = {std::clamp(to.x(), lo.x(), hi.x()), std::clamp(to.y(), lo.y(), hi.y())};
        if (to == from) return;
        *path = {from, to};
        glide->setValue(0);
        glide->animateTo(1, glideSeconds, AnimationCurve::easeOut);
    };
    t.enabled = [a] { return a && a->isEnabled(); };
    t.horizontalOnly = [a] { return a && a->verticalScrollBar()->maximum() <= a->verticalScrollBar()->minimum(); };
    return new DesktopScrollInput(area, std::move(t));
}

Qt::Orientation DesktopScrollInput::wheelAxis(bool sideways) const {
    if (sideways || (target_.horizontalOnly && target_.horizontalOnly())) return Qt::Horizontal;
    return Qt::Vertical;
}

bool DesktopScrollInput::canMove(Qt::Orientation axis, double towards) const {
    if (!host_ || (target_.enabled && !target_.enabled())) return false;
    if (axis == Qt::Vertical && target_.horizontalOnly && target_.horizontalOnly()) return false;
    const double lo = along(target_.minOffset(), axis), hi = along(target_.maxOffset(), axis);
    const double now = along(target_.offset(), axis);
    if (hi <= lo) return false;
    if (towards > 0) return now < hi - kAtEnd;
    if (towards < 0) return now > lo + kAtEnd;
    return true;
}

bool DesktopScrollInput::turnWheel(Qt::Orientation axis, double pixels, int angle) {
    if (target_.pages && target_.pages() && target_.wheelPage) {
        wheelRest_ += angle != 0 ? angle : static_cast<int>(pixels * 2);
        if (std::abs(wheelRest_) >= 120) {
            const int direction = wheelRest_ > 0 ? -1 : 1;
            wheelRest_ = 0;
            target_.wheelPage(direction);
        }
        return true;
    }
    // A view moves by whole pixels (a bar that counts lines, by whole lines): what a part of a notch
    // leaves over goes on with the next, unless something else has moved the view since.
    QPointF next = target_.offset();
    if (next != wheelLeftAt_) wheelCarry_ = {};
    const double wanted = std::clamp(along(next, axis) + along(wheelCarry_, axis) - pixels,
                                     along(target_.minOffset(), axis), along(target_.maxOffset(), axis));
    setAlong(next, axis, wanted);
    target_.setOffset(next);
    wheelLeftAt_ = target_.offset();
    wheelCarry_ = {};
    setAlong(wheelCarry_, axis, wanted - along(wheelLeftAt_, axis));
    return true;
}

}  // namespace vireloom
