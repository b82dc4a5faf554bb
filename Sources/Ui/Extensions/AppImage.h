#pragma once
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

class QPainter;
class QSvgRenderer;

namespace vireloom {

// An image of the app's bundle, found by plain name ("ic_close", "book_sample_3"): an SVG drawn
// sharp at any size, or a bitmap (PNG, JPEG).
class AppImage {
public:
    // Looks `name` up in the bundle as name.svg, then name.png, name.jpg; none when the name is not
    // a plain name, no file is there, or it does not decode.
    static std::optional<AppImage> named(const QString& name);
    // Forgets every image read by name, so that the next use of a name reads its file again.
    static void forgetNamedForTesting();
    static std::optional<AppImage> fromFile(const QString& path);
    // A bitmap already drawn; its device pixel ratio gives its size in logical pixels.
    static AppImage fromImage(QImage image);

    // The natural size in logical pixels (an SVG's view box, a bitmap's pixels).
    QSizeF size() const { return size_; }
    // Draws the whole image stretched into `target`.
    void paint(QPainter& painter, const QRectF& target) const;
    // Draws it inside `target` keeping its aspect ratio, centred.
    void paintAspectFit(QPainter& painter, const QRectF& target) const;
    // A bitmap of `pixels` (the natural size when empty).
    QImage toImage(QSize pixels = {}) const;

    static QRectF aspectFitRect(QSizeF content, const QRectF& target);

private:
    std::shared_ptr<QSvgRenderer> svg_;
    QImage bitmap_;
    QSizeF size_;
};

}  // namespace vireloom
