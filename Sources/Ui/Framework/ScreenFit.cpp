#include "ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "Framework/X11FrameRequest.h"
#include "Framework/X11MapPicture.h"
#include "Platform/ScreenMetrics.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {
// The frame a window manager commonly draws (a title bar and thin borders), assumed until the window
// manager tells the real one.
constexpr QMargins kAssumedFrame(1, 30, 1, 1);
// How long a window manager that tells frames in advance may take to (it takes milliseconds): past it the
// window shows with the frame assumed.
constexpr double kFrameAnswerDeadline = 1.0;
}  // namespace

ScreenFit::ScreenFit(QWidget* window) : QObject(window), window_(window) {
    window_->installEventFilter(this);
    fit();
}

ScreenFit::~ScreenFit() { showDeadline_.dispose(); }

void ScreenFit::show() {
    const auto showNow = [this] {
        showDeadline_.dispose();
        if (window_->isVisible()) return;
        X11MapPicture::set(window_);
        window_->show();
    };
    const bool asked = X11FrameRequest::ask(window_, [this, showNow](QMargins frame) {
        toldFrame_ = frame;
        fit();
        showNow();
    });
    if (!asked) {
        showNow();
        return;
    }
    showDeadline_ = sharedSchedulers().main->scheduleAfter(kFrameAnswerDeadline, showNow);
}

void ScreenFit::fit() {
    QWindow* handle = window_->windowHandle();
    QScreen* screen = handle ? handle->screen() : window_->screen();
    if (!screen) return;
    watch(screen);
    const QRect area = screen->availableGeometry();
    // The frame is known once the window system has framed the shown window. The window manager may
    // have told it before: that holds until the window is on the screen (what Qt reads of a frame in
    // between, as the window maps, may be its own guess).
    const QRect inner = window_->geometry();
    const QRect outer = window_->frameGeometry();
    const bool onScreen = handle && handle->isExposed();
    const bool framed = window_->isVisible() && outer != inner && (onScreen || !toldFrame_);
    const QMargins frame = framed ? QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                                             outer.right() - inner.right(), outer.bottom() - inner.bottom())
                                  : toldFrame_.value_or(kAssumedFrame);
    const ScreenSize size = ScreenMetrics::fitting({static_cast<double>(area.width() - frame.left() - frame.right()),
                                                    static_cast<double>(area.height() - frame.top() - frame.bottom())});
    const QSize fitting(static_cast<int>(size.width), static_cast<int>(size.height));
    if (fitting.isEmpty()) return;
    const bool resized = fitting != window_->size();
    if (resized) {
        ScreenMetrics::setSize(size);
        window_->setFixedSize(fitting);
    }
    // A window moved by the person stays where they put it; a new area or size puts it back inside.
    if (framed && (placing_ || resized)) {
        placing_ = false;
        // Wholly inside the area, frame and all, moved as little as it takes.
        const QSize whole = fitting.grownBy(frame);
        const int x = std::clamp(outer.left(), area.left(), std::max(area.left(), area.right() + 1 - whole.width()));
        const int y = std::clamp(outer.top(), area.top(), std::max(area.top(), area.bottom() + 1 - whole.height()));
        if (QPoint(x, y) != outer.topLeft()) window_->move(x, y);
    }
}

void ScreenFit::watch(QScreen* screen) {
    if (QWindow* handle = window_->windowHandle(); handle && !watchingHandle_) {
        watchingHandle_ = true;
        connect(handle, &QWindow::screenChanged, this, [this] { refit(); });
    }
    if (screen == screen_) return;
    disconnect(areaWatch_);
    screen_ = screen;
    areaWatch_ = connect(screen, &QScreen::availableGeometryChanged, this, [this] { refit(); });
}

void ScreenFit::refit() {
    placing_ = true;
    fit();
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Move)) fit();
    return QObject::eventFilter(watched, event);
}

}  // namespace vireloom
