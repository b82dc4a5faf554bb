/*
 * A button whose only visible content is a child ImageView centred in it, optionally on a rounded
 * background. setSymbol stores the image and its size, and layoutSymbol centres the image view,
 * again on every resize. paintEvent fills the background through RoundedView::paintBackground,
 * darker while the button is pressed.
 */
#include "SymbolButton.h"

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/ViewExtensions.h"

namespace vireloom {

SymbolButton::SymbolButton(QWidget* parent) : QAbstractButton(parent), symbolImageView_(new ImageView(this)) {
    setCursor(Qt::PointingHandCursor);
}

void SymbolButton::setSymbol(std::optional<AppImage> image, int symbolSize, const QColor& background, double radius) {
    // The square form delegates to the width-and-height form, then sets the background and radius
    // and enables the button.
    setSymbol(std::move(image), symbolSize, symbolSize);
    background_ = background;
    setCornerRadius(this, radius);
    setEnabled(true);
    update();
}

void SymbolButton::setSymbol(std::optional<AppImage> image, int width, int height) {
    symbolImageView_->setImage(std::move(image));
    symbolImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    symbolSize_ = QSize(width, height);
    layoutSymbol();
}

void SymbolButton::layoutSymbol() {
    // Only a default (invalid) size falls back to the image's own hint; QSize(0, 0) is valid and
    // gives an empty symbol area.
    QSize size = symbolSize_.isValid() ? symbolSize_ : symbolImageView_->sizeHint();
    // Centred: a 40 px button with a 24 px symbol puts it at x = y = 8.
    symbolImageView_->setGeometry((this->width() - size.width()) / 2, (this->height() - size.height()) / 2,
                                  size.width(), size.height());
}

QSize SymbolButton::sizeHint() const {
    // A button laid out around content of its own (a list row) is as large as that content.
    if (layout()) return QAbstractButton::sizeHint();
    // Without a layout, the hint is the symbol size, or 40x40 when none was set.
    return symbolSize_.isValid() ? symbolSize_ : QSize(40, 40);
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QColor fill = background_;
    // Pressing darkens only a visible background; a transparent button stays transparent.
    if (isDown() && fill.alpha() > 0) fill = fill.darker(115);
    RoundedView::paintBackground(this, fill, 0, Qt::transparent);
}

void SymbolButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    layoutSymbol();
}

}  // namespace vireloom
