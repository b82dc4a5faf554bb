/*
 * Turns button clicks and gesture taps into observable streams, keeping one TapSource per widget
 * and route. Each source is stored in a dynamic property, so repeated calls share one subject.
 * Button streams come from the clicked signal, connected once per source. Gesture streams come
 * from a TapGesture installed on the widget. Because the source is the widget's child, its
 * destructor completes the subject when the widget goes.
 */
#include "TapStream.h"

#include <QAbstractButton>
#include <QWidget>

#include "Framework/TapGesture.h"
#include "Rx/Relays.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {

// Lives as the widget's child, so taps stop with the widget.
class TapSource : public QObject {
public:
    explicit TapSource(QWidget* owner) : QObject(owner) {}
    ~TapSource() override { subject.onCompleted(); }
    PublishSubject<Unit> subject;
};

TapSource* sourceFor(QWidget* widget, bool filterEvents) {
    // Separate keys give a widget its own button source and gesture source, each with its own
    // subject.
    const char* key = filterEvents ? "vireloomTapGesture" : "vireloomTapButton";
    if (auto* existing = widget->property(key).value<QObject*>()) return static_cast<TapSource*>(existing);
    auto* source = new TapSource(widget);
    widget->setProperty(key, QVariant::fromValue<QObject*>(source));
    if (filterEvents) TapGesture::on(widget)->onTap([source](QWidget*, QPoint) { source->subject.onNext(Unit{}); });
    return source;
}

}  // namespace

Observable<Unit> tapStream(QAbstractButton* button) {
    auto* source = sourceFor(button, false);
    // The flag stops a second tapStream call from connecting clicked again, which would emit every
    // click twice.
    if (!source->property("connected").toBool()) {
        source->setProperty("connected", true);
        QObject::connect(button, &QAbstractButton::clicked, source, [source] { source->subject.onNext(Unit{}); });
    }
    return source->subject.asObservable();
}

Observable<Unit> tapGestureStream(QWidget* widget) { return sourceFor(widget, true)->subject.asObservable(); }

Observable<Unit> throttledTaps(const Observable<Unit>& taps) {
    // Throttles with 0.3 seconds on the main scheduler, then delivers on the main scheduler as
    // well.
    return taps.throttle(0.3, sharedSchedulers().main).observeOn(sharedSchedulers().main);
}

}  // namespace vireloom
