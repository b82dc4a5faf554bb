/*
 * Swaps the presenting screen for a fresh Home by presenting Home, dismissing it, then making it
 * the key window's root.
 */
#include "HomeHandOver.h"

#include <QWidget>

#include "Framework/ScreenFactory.h"
#include "Framework/ViewController.h"
#include "Framework/Window.h"

namespace vireloom {

void handOverToHome(const std::shared_ptr<ViewController>& presenter) {
    if (!presenter) return;
    auto home = ScreenFactory::home();
    // When the factory gives no Home, nothing happens.
    if (!home) return;
    std::weak_ptr<ViewController> weakPresenter = presenter;
    // Captured weakly so the presentation closure owns neither screen.
    std::weak_ptr<ViewController> weakHome = home;
    presenter->present(home, true, [weakPresenter, weakHome] {
        auto self = weakPresenter.lock();
        if (!self) return;
        // Home is held by this closure through the dismissal, then by the window.
        self->dismiss(false, [home = weakHome.lock()] {
            if (!home) return;
            // Without a key window, Home is released once this closure ends.
            if (Window* window = Window::keyWindow()) window->setRootViewController(home);
        });
    });
}

}  // namespace vireloom
