/*
 * Synthesizes mouse and wheel input for tests, given in the top window's coordinates. Each event
 * goes to the deepest child under the point, mapped into that child's coordinates. `Hand` splits a
 * drag into a press, moves and a release, and sends the moves and the release to the pressed
 * widget, or to a popup window if one has opened meanwhile.
 */
#include "DesktopInput.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

namespace vireloom::test {

QWidget* widgetAt(QWidget* top, QPoint pos) {
    QWidget* hit = top->childAt(pos);
    // `childAt` returns null where no child covers `pos`, so the top widget takes the event.
    return hit ? hit : top;
}

void wheelAt(QWidget* top, QPoint pos, QPoint angleDelta) { wheelAt(top, pos, angleDelta, QPoint()); }

void wheelAt(QWidget* top, QPoint pos, QPoint angleDelta, QPoint pixelDelta) {
    QWidget* target = widgetAt(top, pos);
    const QPoint local = target->mapFrom(top, pos);
    QWheelEvent event(local, target->mapToGlobal(local), pixelDelta, angleDelta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Marked spontaneous, and sent through `notify`, which passes an ignored wheel event up the
    // parent chain like one from the window system.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

void dragAt(QWidget* top, QPoint from, QPoint to, int steps, int msPerStep) {
    QWidget* target = widgetAt(top, from);
    const auto local = [&](QPoint p) { return target->mapFrom(top, p); };
    QTest::mousePress(target, Qt::LeftButton, {}, local(from));
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(target, local(from + (to - from) * i / steps), msPerStep);
    QTest::mouseRelease(target, Qt::LeftButton, {}, local(to), msPerStep);
}

void clickAt(QWidget* top, QPoint pos) {
    QWidget* target = widgetAt(top, pos);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(top, pos));
}

// The press happens at construction. `pressed_` is a QPointer, so if that widget is destroyed it
// becomes null and later moves and the release are skipped.
Hand::Hand(QWidget* top, QPoint at) : top_(top), pressed_(widgetAt(top, at)), at_(at) {
    QTest::mousePress(pressed_, Qt::LeftButton, {}, pressed_->mapFrom(top, at));
}

QWidget* Hand::receiver() const {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    return pressed_;
}

void Hand::moveTo(QPoint to, int steps, int msPerStep) {
    const QPoint from = at_;
    for (int i = 1; i <= steps; ++i) {
        at_ = from + (to - from) * i / steps;
        // Mapping through global coordinates places the point correctly in a popup, which is a
        // separate window from `top_`.
        if (QWidget* target = receiver()) QTest::mouseMove(target, target->mapFromGlobal(top_->mapToGlobal(at_)), msPerStep);
    }
}

void Hand::release(int msAfter) {
    if (QWidget* target = receiver())
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFromGlobal(top_->mapToGlobal(at_)), msAfter);
}

}  // namespace vireloom::test
