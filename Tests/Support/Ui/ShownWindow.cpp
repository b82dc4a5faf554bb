/*
 * Creates a window with the given root screen, shows it as key and active, and moves the test
 * world's time on before handing it back.
 */
#include "ShownWindow.h"

#include <QApplication>

#include "Framework/Window.h"
#include "Support/Core/TestEnvironment.h"

namespace vireloom::test {

std::unique_ptr<Window> showInWindow(std::shared_ptr<ViewController> root, TestEnvironment& env) {
    auto window = std::make_unique<Window>();
    window->setRootViewController(std::move(root));
    window->makeKeyAndVisible();
    QApplication::setActiveWindow(window.get());
    // Advancing one second before returning lets the caller find the screen as it stands after it
    // has appeared.
    env.advance(1);
    return window;
}

}  // namespace vireloom::test
