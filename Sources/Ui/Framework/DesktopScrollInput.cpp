#include "DesktopScrollInput.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <utility>
#include <cmath>
#include <vector>

#include "Framework/AnimatedValue.h"

namespace vireloom {

namespace {

std::vector<DesktopScrollInput*>& liveInputs() {
    static std::vector<DesktopScrollInput*> all;
    return all;
}

// Set while a cancelling release goes to the widget that had the press, so no layer takes it.
bool& sendingCancel() {
    static bool sending = false;
    return sending;
}

// A drag in progress belongs to one layer only.
DesktopScrollInput*& activeDrag() {
    static DesktopScrollInput* active = nullptr;
    return active;
}

double along(QPointF p, Qt::Orientation axis) { return axis == Qt::Horizontal ? p.x() : p.y(); }

}  // namespace

QWidget* DesktopScrollInput::host() const { return host_; }

DesktopScrollInput::DesktopScrollInput(QWidget* host, Target target)
    : QObject(host), host_(host), target_(std::move(target)) {
    liveInputs().push_back(this);
    watch(host);
}

DesktopScrollInput::~DesktopScrollInput() {
    std::erase(liveInputs(), this);
    if (activeDrag() == this) activeDrag() = nullptr;
}

DesktopScrollInput* DesktopScrollInput::attach(QAbstractScrollArea* area) {
    QPointer<QAbstractScrollArea> a(area);
    Target t;
    t.offset = [a] {
        return a ? QPointF(a->horizontalScrollBar()->value(), a->verticalScrollBar()->value()) : QPointF();
    };
    t.minOffset = [a] {
        return a ? QPointF(a->horizontalScrollBar()->minimum(), a->verticalScrollBar()->minimum()) : QPointF();
    };
    t.maxOffset = [a] {
        return a ? QPointF(a->horizontalScrollBar()->maximum(), a->verticalScrollBar()->maximum()) : QPointF();
    };
    t.setOffset = [a](QPointF o) {
        if (!a) return;
        a->horizontalScrollBar()->setValue(static_cast<int>(std::lround(o.x())));
        a->verticalScrollBar()->setValue(static_cast<int>(std::lround(o.y())));
    };
    // The glide: 0..1 from where the drag ended to where the flick carries it.
    auto glide = std::make_shared<AnimatedValue>(0);
    auto path = std::make_shared<std::pair<QPointF, QPointF>>();
    AnimatedValue* moving = glide.get();  // the callback lives in the value itself
    glide->onChange([a, moving, path](double p) {
        // A stop (back to 0) moves nothing; frames and the end do.
        if (!a || (!moving->isAnimating() && p != 1)) return;
        const QPointF o = path->first + (path->second - path->first) * p;
        a->horizontalScrollBar()->setValue(static_cast<int>(std::lround(o.x())));
        a->verticalScrollBar()->setValue(static_cast<int>(std::lround(o.y())));
    });
    t.stop = [glide] { glide->setValue(0); };
    t.endDrag = [a, glide, path](QPointF, QPointF velocity) {
        if (!a) return;
        QScrollBar* h = a->horizontalScrollBar();
        QScrollBar* v = a->verticalScrollBar();
        const QPointF from(h->value(), v->value());
        QPointF to = from;
        if (std::abs(velocity.x()) > flickSpeed) to.rx() += velocity.x() * glideSeconds / 2;
        if (std::abs(velocity.y()) > flickSpeed) to.ry() += velocity.y() * glideSeconds / 2;
        to = {std::clamp<double>(to.x(), h->minimum(), h->maximum()), std::clamp<double>(to.y(), v->minimum(), v->maximum())};
        if (to == from) return;
        *path = {from, to};
        glide->setValue(0);
        glide->animateTo(1, glideSeconds, AnimationCurve::easeOut);
    };
    t.enabled = [a] { return a && a->isEnabled(); };
    t.horizontalOnly = [a] { return a && a->verticalScrollBar()->maximum() <= a->verticalScrollBar()->minimum(); };
    return new DesktopScrollInput(area, std::move(t));
}

void DesktopScrollInput::watch(QObject* object) {
    if (object == this) return;
    object->installEventFilter(this);
    for (QObject* child : object->children()) watch(child);
}

bool DesktopScrollInput::canMove(Qt::Orientation axis) const {
    if (!host_ || (target_.enabled && !target_.enabled())) return false;
    if (axis == Qt::Vertical && target_.horizontalOnly && target_.horizontalOnly()) return false;
    return along(target_.maxOffset(), axis) > along(target_.minOffset(), axis);
}

DesktopScrollInput* DesktopScrollInput::innermostFor(QWidget* widget, Qt::Orientation axis) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        for (DesktopScrollInput* input : liveInputs())
            if (input->host_ == w && input->canMove(axis)) return input;
    }
    return nullptr;
}

bool DesktopScrollInput::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent*>(event)->child());
        return false;
    case QEvent::Wheel:
        if (auto* w = qobject_cast<QWidget*>(watched)) return wheel(w, static_cast<QWheelEvent*>(event));
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (sendingCancel()) return false;
        if (auto* w = qobject_cast<QWidget*>(watched)) return mouse(w, static_cast<QMouseEvent*>(event));
        return false;
    default:
        return false;
    }
}

bool DesktopScrollInput::wheel(QWidget* receiver, QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    const QPoint pixels = event->pixelDelta();
    const bool sideways = angle.x() != 0 || pixels.x() != 0;
    // Vertical steps move a view that scrolls only sideways along its row.
    Qt::Orientation axis = sideways ? Qt::Horizontal : Qt::Vertical;
    if (!sideways && target_.horizontalOnly && target_.horizontalOnly()) axis = Qt::Horizontal;
    if (innermostFor(receiver, axis) != this) return false;
    const bool fromVertical = !sideways;
    const int angleStep = fromVertical ? angle.y() : angle.x();
    const double pixelStep = pixels.isNull() ? angleStep / 2.0 : (fromVertical ? pixels.y() : pixels.x());
    const QPointF now = target_.offset();
    const QPointF lo = target_.minOffset(), hi = target_.maxOffset();
    const double pos = along(now, axis);
    // At the end it moves towards, the view lets the wheel go on to the view around it.
    if ((pixelStep > 0 && pos <= along(lo, axis)) || (pixelStep < 0 && pos >= along(hi, axis))) return false;
    if (target_.pages && target_.pages() && target_.wheelPage) {
        wheelRest_ += angleStep != 0 ? angleStep : static_cast<int>(pixelStep * 2);
        if (std::abs(wheelRest_) >= 120) {
            const int direction = wheelRest_ > 0 ? -1 : 1;
            wheelRest_ = 0;
            target_.wheelPage(direction);
        }
        return true;
    }
    QPointF next = now;
    if (axis == Qt::Horizontal)
        next.setX(std::clamp(now.x() - pixelStep, lo.x(), hi.x()));
    else
        next.setY(std::clamp(now.y() - pixelStep, lo.y(), hi.y()));
    target_.setOffset(next);
    return true;
}

bool DesktopScrollInput::mouse(QWidget* receiver, QMouseEvent* event) {
    const QPointF global = event->globalPosition();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton) return false;
        // A press that goes on to the parents after a child ignored it is still the same press.
        if (pressed_ && pressStamp_ == event->timestamp() && pressGlobal_ == global) return false;
        pressed_ = true;
        dragging_ = false;
        if (activeDrag() == this) activeDrag() = nullptr;
        pressGlobal_ = lastGlobal_ = global;
        pressStamp_ = lastStamp_ = event->timestamp();
        if (target_.stop) target_.stop();
        pressOffset_ = target_.offset();
        velocity_ = {};
        return false;
    case QEvent::MouseMove: {
        if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return false;
        if (dragging_) {
            const ulong dt = event->timestamp() - lastStamp_;
            if (dt > 0 && event->timestamp() > lastStamp_) velocity_ = (global - lastGlobal_) * (-1000.0 / dt);
            lastGlobal_ = global;
            lastStamp_ = event->timestamp();
            const QPointF delta = global - pressGlobal_;
            const QPointF lo = target_.minOffset(), hi = target_.maxOffset();
            QPointF next = target_.offset();
            if (dragAxis_ == Qt::Horizontal)
                next.setX(std::clamp(pressOffset_.x() - delta.x(), lo.x(), hi.x()));
            else
                next.setY(std::clamp(pressOffset_.y() - delta.y(), lo.y(), hi.y()));
            if (dragAxis_ == Qt::Horizontal) velocity_.setY(0);
            else velocity_.setX(0);
            target_.setOffset(next);
            return true;
        }
        if (activeDrag()) return false;
        const QPointF delta = global - pressGlobal_;
        const Qt::Orientation axis = std::abs(delta.x()) >= std::abs(delta.y()) ? Qt::Horizontal : Qt::Vertical;
        if (std::abs(along(delta, axis)) <= QApplication::startDragDistance()) return false;
        if (innermostFor(receiver, axis) != this) return false;
        dragging_ = true;
        dragAxis_ = axis;
        activeDrag() = this;
        lastGlobal_ = global;
        lastStamp_ = event->timestamp();
        // The press becomes a drag: the widget that had it lets go outside itself, and taps nothing.
        sendingCancel() = true;
        const QPointF away(-100000, -100000);
        QMouseEvent cancel(QEvent::MouseButtonRelease, away, receiver->mapToGlobal(away), Qt::LeftButton,
                           Qt::NoButton, event->modifiers());
        cancel.setTimestamp(event->timestamp());
        QCoreApplication::sendEvent(receiver, &cancel);
        sendingCancel() = false;
        return mouse(receiver, event);
    }
    case QEvent::MouseButtonRelease:
        if (event->button() != Qt::LeftButton || !pressed_) return false;
        pressed_ = false;
        if (!dragging_) return false;
        dragging_ = false;
        if (activeDrag() == this) activeDrag() = nullptr;
        // A pointer that rested before letting go ends without speed.
        if (event->timestamp() - lastStamp_ > 100) velocity_ = {};
        if (target_.endDrag) target_.endDrag(pressOffset_, velocity_);
        return true;
    default:
        return false;
    }
}

}  // namespace vireloom
