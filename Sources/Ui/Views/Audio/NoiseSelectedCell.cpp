/*
 * Draws a one-pixel black circle inscribed in the cell and centres a fixed 35-pixel icon, fitted
 * by aspect, inside it.
 */
#include "NoiseSelectedCell.h"

#include <QPainter>

#include "Components/Others/ImageView.h"

namespace vireloom {

NoiseSelectedCell::NoiseSelectedCell(QWidget* parent) : BaseCollectionViewCell(parent), iconImageView_(new ImageView(this)) {
    iconImageView_->setImageNamed("ic_more");
    iconImageView_->setContentMode(ImageView::ContentMode::aspectFit);
}

void NoiseSelectedCell::resizeEvent(QResizeEvent* event) {
    BaseCollectionViewCell::resizeEvent(event);
    iconImageView_->setGeometry((width() - 35) / 2, (height() - 35) / 2, 35, 35);
}

void NoiseSelectedCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    // The half-pixel inset keeps the antialiased one-pixel stroke inside the widget, so its edges
    // are not clipped.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace vireloom
