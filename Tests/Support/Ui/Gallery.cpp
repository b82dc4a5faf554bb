#include "Support/Ui/Gallery.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "Platform/ScreenMetrics.h"

namespace vireloom::test {

QString saveGalleryShot(QWidget* widget, const QString& name, const QColor& background) {
    if (qEnvironmentVariable("VIRELOOM_SCREENSHOTS").isEmpty()) return {};
    return saveShot(renderShot(widget, background), name);
}

QImage renderShot(QWidget* widget, const QColor& background) {
    const qreal ratio = 2;
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QString saveShot(const QImage& shot, const QString& name) {
    const QString folder = qEnvironmentVariable("VIRELOOM_SCREENSHOTS");
    if (folder.isEmpty()) return {};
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
