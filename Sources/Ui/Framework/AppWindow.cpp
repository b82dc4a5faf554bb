/*
 * Fixes the window to ScreenMetrics::size(), with the size cut down to whole pixels, and fills its
 * background.
 */
#include "AppWindow.h"

#include "Platform/ScreenMetrics.h"

namespace vireloom {

AppWindow::AppWindow(QWidget* parent) : QWidget(parent) {
    const auto size = ScreenMetrics::size();
    setFixedSize(static_cast<int>(size.width), static_cast<int>(size.height));
    setAutoFillBackground(true);
}

}  // namespace vireloom
