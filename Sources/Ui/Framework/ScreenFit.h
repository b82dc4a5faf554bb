#pragma once
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QScreen;
class QWidget;

namespace vireloom {

// Keeps the app's window at the phone size that fits the available area of the screen it is on, less
// its frame (ScreenMetrics::fitting), and the screen metrics with it: from when it is made (before any
// screen is laid out), when the window system frames the shown window, when that area changes and when
// the window moves to another screen. The first time its frame is known the window is also moved wholly
// into that area. A fitting size keeps the phone's width, so screens laid out before keep their scale
// and follow the new height. Owned by the window.
class ScreenFit : public QObject {
public:
    explicit ScreenFit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();
    void watch(QScreen* screen);

    QWidget* window_;
    bool placed_ = false;
    bool watchingHandle_ = false;
    QPointer<QScreen> screen_;
    QMetaObject::Connection areaWatch_;
};

}  // namespace vireloom
