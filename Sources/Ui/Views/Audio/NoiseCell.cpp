/*
 * Builds one selectable tile: a rounded, bordered container holding an icon and a centred title,
 * plus a remove button outside the container. setNoiseSelected is the only place the look changes:
 * it flips the background, text and icon tint between dark and light, and shows the remove button
 * only when selected. Remove taps are throttled and forwarded to removeAction when it is set. The
 * subscription lives in disposeBag_.
 */
#include "NoiseCell.h"

#include <QLabel>
#include <QPointer>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/TapStream.h"

namespace vireloom {

NoiseCell::NoiseCell(QWidget* parent)
    : BaseCollectionViewCell(parent),
      containerView_(new RoundedView(this)),
      iconImageView_(new ImageView(containerView_)),
      titleLabel_(new QLabel(containerView_)),
      iconRemoveButton_(new SymbolButton(this)) {
    setCornerRadius(containerView_, 15);
    containerView_->setBorder(1, colorNearBlack());
    iconImageView_->setImageNamed("ic_setting");
    titleLabel_->setFont(appFont(14, FontStyle::Regular));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setTextFormat(Qt::PlainText);
    iconRemoveButton_->setSymbol(AppImage::named("ic_remove"), 24, 24);
    nameIconButton(iconRemoveButton_, "Remove sound");
    // Starting unselected applies the light look, matching noiseSelected_'s default.
    setNoiseSelected(false);
    QPointer<NoiseCell> self(this);
    // The QPointer makes a tap that arrives after the cell is destroyed do nothing.
    throttledTaps(tapStream(iconRemoveButton_))
        .subscribe([self](const Unit&) {
            if (self && self->removeAction) self->removeAction();
        })
        .disposed(disposeBag_);
}

void NoiseCell::setNoiseSelected(bool selected) {
    noiseSelected_ = selected;
    containerView_->setBackgroundColor(selected ? colorNearBlack() : colorBone());
    setTextColor(titleLabel_, selected ? colorOffWhite() : colorNearBlack());
    // Line icons are drawn in ink; on the dark tile they are drawn light.
    iconImageView_->setTintColor(selected ? colorOffWhite() : QColor());
    // The remove button exists only on a chosen tile, so an unselected tile offers no removal.
    iconRemoveButton_->setVisible(selected);
}

void NoiseCell::resizeEvent(QResizeEvent* event) {
    BaseCollectionViewCell::resizeEvent(event);
    // The remove button sits 6 above and 6 beyond the tile's top-right corner; the tile keeps room.
    const QRect tile = rect().adjusted(0, 6, -6, 0);
    containerView_->setGeometry(tile);
    // The 35-square icon is centred horizontally, 12 below the tile's top. For example, a tile 94
    // wide gives x = 29.
    iconImageView_->setGeometry((tile.width() - 35) / 2, 12, 35, 35);
    const int titleH = titleLabel_->sizeHint().height();
    // The title is inset 3 on each side and ends 8 above the tile's bottom.
    titleLabel_->setGeometry(3, tile.height() - 8 - titleH, tile.width() - 6, titleH);
    iconRemoveButton_->setGeometry(width() - 24, 0, 24, 24);
    // Raising keeps the button drawn over the tile's corner, which it overlaps.
    iconRemoveButton_->raise();
}

}  // namespace vireloom
