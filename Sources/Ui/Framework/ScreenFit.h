#pragma once
#include <QMargins>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <optional>

#include "Rx/Disposable.h"

class QScreen;
class QWidget;

namespace vireloom {

// Keeps the app's window at the phone size that fits the available area of the screen it is on, less
// its frame (ScreenMetrics::fitting), and the screen metrics with it: from when it is made (before any
// screen is laid out), when the window manager tells the frame it will draw, when it has framed the
// shown window, when that area changes and when the window moves to another screen. Each time, once its
// frame is known, the window is also moved wholly into that area, frame and all: a panel that comes
// along the top would cover its title bar, one that goes would leave it hanging past the screen's foot.
// A fitting size keeps the phone's width, so screens laid out before keep their scale and follow the new
// height. Owned by the window.
class ScreenFit : public QObject {
public:
    explicit ScreenFit(QWidget* window);
    ~ScreenFit() override;

    // Shows the window once: on an X11 desktop whose window manager tells the frame it will draw, once
    // it has (the window then maps at the size it keeps, with its first picture); elsewhere at once.
    void show();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();
    // Fits it again with a new area or screen, and moves it into that area.
    void refit();
    void watch(QScreen* screen);

    QWidget* window_;
    bool placing_ = true;  // a move into the area is due once the frame is known
    bool watchingHandle_ = false;
    QPointer<QScreen> screen_;
    QMetaObject::Connection areaWatch_;
    std::optional<QMargins> toldFrame_;  // by the window manager, before the window first showed
    Disposable showDeadline_;
};

}  // namespace vireloom
