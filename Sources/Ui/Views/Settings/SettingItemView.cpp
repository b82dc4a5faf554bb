/*
 * Builds the shared settings row: a full-size transparent button from SettingRowStyle, with an
 * icon and a title over it that ignore the mouse, so a tap anywhere on the row reaches the button
 * and then buttonAction through the tap stream. Subclasses choose the icon's side and rounding,
 * and each resize recomputes the title's width.
 */
#include "SettingItemView.h"

#include <QLabel>

#include "Components/Others/ImageView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/TapStream.h"
#include "Views/Settings/SettingRowStyle.h"

namespace vireloom {

SettingItemView::SettingItemView(QWidget* parent, double iconSide, double iconRadius)
    : RoundedView(parent), button_(SettingRowStyle::makeRowButton(this)), iconImageView_(new ImageView(this)),
      titleLabel_(new QLabel(this)) {
    // Style.
    SettingRowStyle::applyRowLook(this);
    SettingRowStyle::styleTitle(titleLabel_);
    SettingRowStyle::passTaps(iconImageView_);
    // A radius of 0 or less leaves the icon with square corners.
    if (iconRadius > 0) setCornerRadius(iconImageView_, scaled(iconRadius));
    // Layout.
    Anchors(iconImageView_).size(scaled(iconSide), scaled(iconSide));
    Anchors(iconImageView_).left(leftOf(this), scaled(10));
    Anchors(iconImageView_).centerY(centerYOf(this));
    Anchors(titleLabel_).left(rightOf(iconImageView_), scaled(5));
    Anchors(titleLabel_).centerY(centerYOf(this));
    // Taps.
    tapStream(button_)
        .subscribe([this](const Unit&) {
            // buttonAction may be left empty, and a tap then does nothing.
            if (buttonAction) buttonAction();
        })
        .disposed(disposeBag_);
}

void SettingItemView::resizeEvent(QResizeEvent* event) {
    RoundedView::resizeEvent(event);
    // A long title ends at most 16 before the row's trailing edge.
    const int start = static_cast<int>(scaled(10) + iconImageView_->width() + scaled(5));
    titleLabel_->setMaximumWidth(std::max(0, width() - start - static_cast<int>(scaled(16))));
    layoutIfNeeded(this);
}

void SettingItemView::setIconAndTitle(const QString& imageName, const QString& title) {
    iconImageView_->setImageNamed(imageName);
    titleLabel_->setText(title);
    button_->setAccessibleName(title);  // the row's button lies over its title
    layoutIfNeeded(this);
}

}  // namespace vireloom
