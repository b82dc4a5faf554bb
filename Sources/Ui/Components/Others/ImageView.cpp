/*
 * Paints an optional image in one of three fitting modes, optionally recoloured by a tint. It
 * ignores mouse events, so clicks reach what lies beneath. Setters store state and request a
 * repaint. paintImage holds the mode logic and is shared by the plain and tinted paths.
 */
#include "ImageView.h"

#include <QPainter>

namespace vireloom {

ImageView::ImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ImageView::setImage(std::optional<AppImage> image) {
    image_ = std::move(image);
    updateGeometry();
    update();
}

// Repaints only `changed` and skips updateGeometry, so layouts are not told of a new size hint.
void ImageView::setImage(std::optional<AppImage> image, const QRect& changed) {
    image_ = std::move(image);
    update(changed);
}

void ImageView::setImageNamed(const QString& name) { setImage(AppImage::named(name)); }

void ImageView::setContentMode(ContentMode mode) {
    mode_ = mode;
    update();
}

void ImageView::setTintColor(const QColor& color) {
    tint_ = color;
    update();
}

// Gives an empty size when there is no image.
QSize ImageView::sizeHint() const { return image_ ? image_->size().toSize() : QSize(); }

void ImageView::paintEvent(QPaintEvent*) {
    if (!image_) return;
    if (tint_.isValid()) {
        // Draw once into a layer, then keep its shape and take the tint's colour.
        // At least twice the pixels, so a tinted icon stays sharp when drawn into a 2x image.
        const qreal ratio = std::max<qreal>(devicePixelRatioF(), 2);
        QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        {
            QPainter p(&layer);
            paintImage(p);
            // SourceIn keeps each pixel's alpha from the drawn image and replaces its colour with
            // the tint.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(rect(), tint_);
        }
        QPainter(this).drawImage(QPointF(), layer);
        return;
    }
    QPainter painter(this);
    paintImage(painter);
}

void ImageView::paintImage(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    switch (mode_) {
        case ContentMode::aspectFit: image_->paintAspectFit(painter, bounds); break;
        case ContentMode::scaleToFill: image_->paint(painter, bounds); break;
        case ContentMode::aspectFill: {
            // Scales up until both sides cover the bounds, centres the result and clips the
            // overflow. A 100 × 200 image in a 50 × 50 view is drawn 50 × 100, with 25 cropped
            // from top and bottom.
            QSizeF filled = image_->size().scaled(bounds.size(), Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(), filled);
            target.moveCenter(bounds.center());
            painter.setClipRect(bounds);
            image_->paint(painter, target);
            break;
        }
    }
}

}  // namespace vireloom
