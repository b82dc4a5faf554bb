/*
 * Draws SVG renderers through a bitmap for each size, kept in QPixmapCache, and draws from the
 * vectors only on a miss or where a bitmap cannot stand in. On its first cached paint a renderer
 * gets a serial number, stored as a Qt property. The cache key joins that serial with the size in
 * device pixels, so a new renderer at a freed renderer's address never finds the old pictures.
 */
#include "SvgPictures.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRectF>
#include <QSvgRenderer>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <cmath>

namespace vireloom {

namespace {
std::atomic<int> vectorRenders{0};
// Names an SVG's pictures in the cache, whatever its address.
constexpr const char* kSerial = "vireloomPictureSerial";
quint64 nextSerial = 1;
// Room for the pictures of a screen or two (a phone screen's worth of pictures at 2x is about 5 MB).
constexpr int kPictureCacheKb = 32 * 1024;
}  // namespace

int SvgPictures::vectorRendersForTesting() { return vectorRenders.load(); }

void SvgPictures::paintVectors(QSvgRenderer& svg, QPainter& painter, const QRectF& target) {
    ++vectorRenders;
    svg.render(&painter, target);
}

void SvgPictures::paint(QSvgRenderer& svg, QPainter& painter, const QRectF& target) {
    const QTransform transform = painter.deviceTransform();
    const bool guiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    // Rotation, shear, mirroring or an empty target cannot be served by an axis-aligned bitmap, so
    // these cases draw straight from the vectors.
    if (!guiThread || transform.type() > QTransform::TxScale || transform.m11() <= 0 || transform.m22() <= 0 ||
        target.isEmpty()) {
        paintVectors(svg, painter, target);
        return;
    }
    // A 24 px target at scale 2 needs 48 device pixels. The small subtraction keeps 48.0000001
    // from rounding up to 49.
    const QSize pixels(static_cast<int>(std::ceil(target.width() * transform.m11() - 1e-6)),
                       static_cast<int>(std::ceil(target.height() * transform.m22() - 1e-6)));
    if (pixels.isEmpty()) return;
    QVariant serial = svg.property(kSerial);
    if (!serial.isValid()) {
        serial = nextSerial++;
        svg.setProperty(kSerial, serial);
    }
    const QString key =
        QStringLiteral("vireloom-svg:%1:%2x%3").arg(serial.toULongLong()).arg(pixels.width()).arg(pixels.height());
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        // The cache limit is only raised here, never lowered below a larger limit.
        if (QPixmapCache::cacheLimit() < kPictureCacheKb) QPixmapCache::setCacheLimit(kPictureCacheKb);
        picture = QPixmap(pixels);
        picture.fill(Qt::transparent);
        QPainter layer(&picture);
        // The layer takes the caller's render hints, so the kept picture matches a direct vector
        // draw.
        layer.setRenderHints(painter.renderHints());
        paintVectors(svg, layer, QRectF(QPointF(), QSizeF(pixels)));
        layer.end();
        QPixmapCache::insert(key, picture);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
    painter.restore();
}

}  // namespace vireloom
