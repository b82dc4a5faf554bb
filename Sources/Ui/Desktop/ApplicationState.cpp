/*
 * Turns the window's own events into the app's active and background notices: the filter installed
 * on the window maps activation to becomeActive, deactivation to inactive, and hiding or
 * minimising to enterBackground. Both notices check the stored state first, so a repeated event
 * fires nothing.
 */
#include "ApplicationState.h"

#include <QEvent>
#include <QWidget>

namespace vireloom {

ApplicationState::ApplicationState(QWidget* window, QObject* parent) : QObject(parent), window_(window) {
    if (window_) window_->installEventFilter(this);
}

bool ApplicationState::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    switch (event->type()) {
        case QEvent::WindowActivate:
            becomeActive();
            break;
        case QEvent::WindowDeactivate:
            // Deactivation only demotes an active window; a window in the background stays there
            // until it is activated again.
            if (state_ == State::active) state_ = State::inactive;
            break;
        case QEvent::Hide:
            enterBackground();
            break;
        case QEvent::WindowStateChange:
            if (window_->isMinimized()) enterBackground();
            break;
        default:
            break;
    }
    return false;
}

void ApplicationState::becomeActive() {
    if (state_ == State::active) return;
    state_ = State::active;
    if (didBecomeActive) didBecomeActive();
}

void ApplicationState::enterBackground() {
    if (state_ == State::background) return;
    state_ = State::background;
    if (didEnterBackground) didEnterBackground();
}

}  // namespace vireloom
