/*
 * Reads what a window has painted, blends a colour over a picture, and finds the first row where
 * two pictures differ beyond a small tolerance, so tests can compare rendered frames.
 */
#include "Support/Ui/WindowPixels.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "Framework/Window.h"

namespace vireloom::test {

QImage shownPixels(Window& window) {
    QEvent frame(QEvent::UpdateRequest);
    // Sent synchronously, the update request makes the window paint what waits before its backing
    // store is read.
    QCoreApplication::sendEvent(&window, &frame);
    const auto* pixels = static_cast<const QImage*>(window.backingStore()->paintDevice());
    QImage shown = pixels->convertToFormat(QImage::Format_RGB32);
    // With a ratio of 1, sizes and pixel positions count device pixels.
    shown.setDevicePixelRatio(1);
    return shown;
}

QImage under(QImage picture, const QColor& colour) {
    QPainter(&picture).fillRect(picture.rect(), colour);
    return picture;
}

int firstRowApart(const QImage& a, const QImage& b, int rows, int from) {
    if (a.size() != b.size()) return 0;
    for (int y = std::max(0, from); y < std::min(rows, a.height()); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // A gap of 3 in any channel counts as apart (red 100 against 103), while 2 does not.
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 || std::abs(qBlue(p) - qBlue(q)) > 2)
                return y;
        }
    return -1;
}

}  // namespace vireloom::test
