#include "ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "Platform/ScreenMetrics.h"

namespace vireloom {

namespace {
// The frame a window manager commonly draws (a title bar and thin borders), assumed until the window
// system tells the real one after the first show.
constexpr QMargins kAssumedFrame(1, 30, 1, 1);
}  // namespace

ScreenFit::ScreenFit(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
    fit();
}

void ScreenFit::fit() {
    QWindow* handle = window_->windowHandle();
    QScreen* screen = handle ? handle->screen() : window_->screen();
    if (!screen) return;
    watch(screen);
    const QRect area = screen->availableGeometry();
    // The frame is known once the window system has framed the shown window.
    const QRect inner = window_->geometry();
    const QRect outer = window_->frameGeometry();
    const bool framed = window_->isVisible() && outer != inner;
    const QMargins frame = framed ? QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                             outer.right() - inner.right(), outer.bottom() - inner.bottom())
                                  : kAssumedFrame;
    const ScreenSize size = ScreenMetrics::fitting({static_cast<double>(area.width() - frame.left() - frame.right()),
                                                    static_cast<double>(area.height() - frame.top() - frame.bottom())});
    const QSize fitting(static_cast<int>(size.width), static_cast<int>(size.height));
    if (fitting.isEmpty()) return;
    if (fitting != window_->size()) {
        ScreenMetrics::setSize(size);
        window_->setFixedSize(fitting);
    }
    if (framed && !placed_) {
        placed_ = true;
        // Wholly inside the area, moved as little as it takes.
        const QSize whole = fitting.grownBy(frame);
        const int x = std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - whole.width()));
        const int y = std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - whole.height()));
        if (QPoint(x, y) != outer.topLeft()) window_->move(x, y);
    }
}

void ScreenFit::watch(QScreen* screen) {
    if (QWindow* handle = window_->windowHandle(); handle && !watchingHandle_) {
        watchingHandle_ = true;
        connect(handle, &QWindow::screenChanged, this, [this] { fit(); });
    }
    if (screen == screen_) return;
    disconnect(areaWatch_);
    screen_ = screen;
    areaWatch_ = connect(screen, &QScreen::availableGeometryChanged, this, [this] { fit(); });
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Move)) fit();
    return QObject::eventFilter(watched, event);
}

}  // namespace vireloom
