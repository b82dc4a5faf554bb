#include "Support/Ui/Gallery.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "Platform/ScreenMetrics.h"

namespace vireloom::test {

QString saveGalleryShot(QWidget* widget, const QString& name, const QColor& background) {
    const QString folder = qEnvironmentVariable("VIRELOOM_SCREENSHOTS");
    if (folder.isEmpty()) return {};
    QDir().mkpath(folder);
    const qreal ratio = 2;
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(background);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QString path = QDir(folder).filePath(name + ".png");
    return image.save(path) ? path : QString();
}

ScreenWidth::ScreenWidth(double width) {
    const ScreenSize previous = ScreenMetrics::size();
    previousWidth_ = previous.width;
    previousHeight_ = previous.height;
    ScreenMetrics::setSize({width, previous.height});
}

ScreenWidth::~ScreenWidth() { ScreenMetrics::setSize({previousWidth_, previousHeight_}); }

}  // namespace vireloom::test
