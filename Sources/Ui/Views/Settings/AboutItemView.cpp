/*
 * Builds the About row: the settings row base gets 24 and 0, and a 24×24 chevron that passes taps
 * through is anchored scaled(10) inside the right edge, vertically centred.
 */
#include "AboutItemView.h"

#include <QLabel>

#include "Components/Others/ImageView.h"
#include "Framework/Anchors.h"
#include "Views/Settings/SettingRowStyle.h"

namespace vireloom {

AboutItemView::AboutItemView(QWidget* parent) : SettingItemView(parent, 24, 0), chevronImageView_(new ImageView(this)) {
    chevronImageView_->setImageNamed("ic_chevron_right");
    chevronImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    SettingRowStyle::passTaps(chevronImageView_);
    Anchors(chevronImageView_).size(24, 24);
    Anchors(chevronImageView_).right(rightOf(this), -scaled(10));
    Anchors(chevronImageView_).centerY(centerYOf(this));
}

}  // namespace vireloom
