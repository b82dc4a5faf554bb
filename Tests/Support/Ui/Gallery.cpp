/*
 * Renders widgets into images at twice their size, compares two images by their mean
 * colour-channel difference, and writes shots as PNG files into the folder named by
 * VIRELOOM_SCREENSHOTS. saveGalleryShot chains renderShot into saveShot, and both check that
 * variable, so nothing is written unless it is set. ScreenWidth swaps the ScreenMetrics width for
 * as long as it lives and puts back the earlier width and height when destroyed.
 */
#include "Support/Ui/Gallery.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdlib>

#include "Platform/ScreenMetrics.h"

namespace vireloom::test {

QString saveGalleryShot(QWidget* widget, const QString& name, const QColor& background) {
    // Returning before rendering avoids the cost of a render that saveShot would throw away.
    if (qEnvironmentVariable("VIRELOOM_SCREENSHOTS").isEmpty()) return {};
    return saveShot(renderShot(widget, background), name);
}

QImage renderShot(QWidget* widget, const QColor& background) {
    const qreal ratio = 2;
    // The size is in device pixels, so a 393x852 widget gives a 786x1704 image; the device pixel
    // ratio of 2 lets the widget paint in its own logical coordinates.
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // The flags ask only for children, not the window background, so the fill supplies whatever
    // the widget leaves unpainted.
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int pictureDifference(const QImage& a, const QImage& b) {
    // Mismatched or null images report the maximum, so any threshold a test sets fails for them.
    if (a.size() != b.size() || a.isNull()) return 255;
    const QImage one = a.convertToFormat(QImage::Format_RGB32), other = b.convertToFormat(QImage::Format_RGB32);
    long long total = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb p = one.pixel(x, y), q = other.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    // The sum over all pixels and three channels is divided by their count and truncated: in a 2x1
    // pair where one pixel differs by 30 in red only, 30 / 6 = 5.
    return static_cast<int>(total / (3LL * one.width() * one.height()));
}

QString saveShot(const QImage& shot, const QString& name) {
    const QString folder = qEnvironmentVariable("VIRELOOM_SCREENSHOTS");
    if (folder.isEmpty()) return {};
    // Failure to create the folder is not checked here; it surfaces as a failed save, which
    // returns an empty path.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + ".png");
    return shot.save(path) ? path : QString();
}

ScreenWidth::ScreenWidth(double width) {
    const ScreenSize previous = ScreenMetrics::size();
    previousWidth_ = previous.width;
    previousHeight_ = previous.height;
    ScreenMetrics::setSize({width, previous.height});
}

ScreenWidth::~ScreenWidth() { ScreenMetrics::setSize({previousWidth_, previousHeight_}); }

}  // namespace vireloom::test
