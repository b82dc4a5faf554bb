/*
 * Draws an optional image that fills, fits or covers its bounds, and lets every mouse event pass
 * through to whatever lies beneath. Its size hint is the image's size, or an invalid size when
 * there is no image.
 */
#include "ImageView.h"

#include <QPainter>

namespace vireloom {

ImageView::ImageView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void ImageView::setImage(std::optional<AppImage> image) {
    image_ = std::move(image);
    // Asks the layout to read the size hint again, since the hint follows the image.
    updateGeometry();
    update();
}

void ImageView::setImageNamed(const QString& name) { setImage(AppImage::named(name)); }

void ImageView::setContentMode(ContentMode mode) {
    mode_ = mode;
    update();
}

QSize ImageView::sizeHint() const { return image_ ? image_->size().toSize() : QSize(); }

void ImageView::paintEvent(QPaintEvent*) {
    if (!image_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    switch (mode_) {
        case ContentMode::aspectFit: image_->paintAspectFit(painter, bounds); break;
        case ContentMode::scaleToFill: image_->paint(painter, bounds); break;
        case ContentMode::aspectFill: {
            // Covers the bounds and clips the overflow. A 100 × 50 image in an 80 × 80 view
            // becomes 160 × 80, centred, so 40 is cut off on each side.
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
