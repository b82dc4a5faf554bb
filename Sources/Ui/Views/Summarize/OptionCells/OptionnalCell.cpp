/*
 * Builds a list row with a title, a 1-high divider along the bottom and a check icon at the right
 * that starts hidden. The title's right edge is anchored 4 before the icon, so the title never
 * runs under the check mark.
 */
#include "OptionnalCell.h"

#include <QLabel>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"

namespace vireloom {

OptionnalCell::OptionnalCell(QWidget* parent)
    : BaseCollectionViewCell(parent),
      titleLabel_(new QLabel(this)),
      lineView_(new RoundedView(this)),
      iconSelectImageView_(new ImageView(this)) {
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(18, FontStyle::Regular));
    setTextColor(titleLabel_, colorNearBlack());
    lineView_->setBackgroundColor(colorBone());
    iconSelectImageView_->setImageNamed("ic_select");
    iconSelectImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    iconSelectImageView_->hide();

    Anchors(lineView_).horizontalEdges(this);
    Anchors(lineView_).bottom(bottomOf(this));
    Anchors(lineView_).height(1);
    // The icon is 24 by 24 and sits 20 from the right edge, unscaled, while the title's 20 left
    // margin is scaled.
    Anchors(iconSelectImageView_).size(24, 24);
    Anchors(iconSelectImageView_).centerY(centerYOf(this));
    Anchors(iconSelectImageView_).right(rightOf(this), -20);
    Anchors(titleLabel_).left(leftOf(this), scaled(20));
    Anchors(titleLabel_).centerY(centerYOf(this));
    Anchors(titleLabel_).right(leftOf(iconSelectImageView_), -4);
}

}  // namespace vireloom
