/*
 * Loads the bundle's images by plain name or path and draws them. An SVG is drawn through
 * SvgPictures, which keeps one bitmap per size; a bitmap is drawn directly with smooth scaling.
 * named() remembers every lookup, hits and misses alike, in one process-wide table, and leaves the
 * decoding to fromFile(). Each image carries a logical size, which paintAspectFit and toImage use
 * when no other size is given.
 */
#include "AppImage.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include "Extensions/SvgPictures.h"
#include "Io/Bundle.h"

namespace vireloom {

namespace {
// Each bundle image is read and parsed once; copies share the decoded picture. A name that found
// nothing is remembered too. Screens use images on the main thread only.
QHash<QString, std::optional<AppImage>>& namedCache() {
    static QHash<QString, std::optional<AppImage>> cache;
    return cache;
}
}  // namespace

void AppImage::forgetNamedForTesting() { namedCache().clear(); }

std::optional<AppImage> AppImage::named(const QString& name) {
    auto& cache = namedCache();
    // A remembered miss returns none without asking the bundle again. A hit returns a copy that
    // shares the renderer or the implicitly shared bitmap.
    if (auto it = cache.constFind(name); it != cache.constEnd()) return *it;
    std::optional<AppImage> found;
    const std::string plain = name.toStdString();
    if (isPlainFileName(plain)) {
        // The first extension found wins, so an SVG hides a PNG of the same name.
        for (const char* ext : {"svg", "png", "jpg"}) {
            if (auto path = Bundle::main().path(plain, ext)) {
                found = fromFile(QString::fromStdString(path->string()));
                break;
            }
        }
    }
    cache.insert(name, found);
    return found;
}

std::optional<AppImage> AppImage::fromFile(const QString& path) {
    AppImage image;
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        auto renderer = std::make_shared<QSvgRenderer>(path);
        if (!renderer->isValid()) return std::nullopt;
        image.size_ = renderer->viewBoxF().size();
        // An SVG with an empty view box falls back to the renderer's default size.
        if (image.size_.isEmpty()) image.size_ = renderer->defaultSize();
        image.svg_ = std::move(renderer);
    } else {
        QImage bitmap(path);
        if (bitmap.isNull()) return std::nullopt;
        // A 96×96 image with ratio 2 counts as 48×48 logical pixels.
        image.size_ = QSizeF(bitmap.size()) / bitmap.devicePixelRatio();
        image.bitmap_ = std::move(bitmap);
    }
    return image;
}

AppImage AppImage::fromImage(QImage image) {
    AppImage out;
    out.size_ = QSizeF(image.size()) / image.devicePixelRatio();
    out.bitmap_ = std::move(image);
    return out;
}

void AppImage::paint(QPainter& painter, const QRectF& target) const {
    if (svg_) {
        SvgPictures::paint(*svg_, painter, target);
    } else {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, bitmap_);
        painter.restore();
    }
}

QRectF AppImage::aspectFitRect(QSizeF content, const QRectF& target) {
    if (content.isEmpty()) return target;
    // A 200×100 picture in a 100×100 target becomes 100×50, centred so that it runs from y = 25 to
    // y = 75.
    QSizeF fitted = content.scaled(target.size(), Qt::KeepAspectRatio);
    QRectF rect(QPointF(), fitted);
    rect.moveCenter(target.center());
    return rect;
}

void AppImage::paintAspectFit(QPainter& painter, const QRectF& target) const {
    paint(painter, aspectFitRect(size_, target));
}

QImage AppImage::toImage(QSize pixels) const {
    // The natural size is rounded to whole pixels and kept at least 1×1, so the image is never
    // null.
    if (pixels.isEmpty()) pixels = size_.toSize().expandedTo(QSize(1, 1));
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    // A bitmap made once: drawn straight from the vectors, not kept.
    if (svg_) SvgPictures::paintVectors(*svg_, painter, QRectF(QPointF(), QSizeF(pixels)));
    else paint(painter, QRectF(QPointF(), QSizeF(pixels)));
    return out;
}

}  // namespace vireloom
