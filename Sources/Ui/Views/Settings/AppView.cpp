/*
 * Builds the "Change app icon" row. Its style is set first and its anchors second. The row button
 * carries the label's text as its accessible name. The icon and the arrow pass taps through, so a
 * tap anywhere on the row reaches the button.
 */
#include "AppView.h"

#include <QLabel>

#include "Components/Others/ImageView.h"
#include "Components/Others/SymbolButton.h"
#include "Framework/Anchors.h"
#include "Views/Settings/SettingRowStyle.h"

namespace vireloom {

AppView::AppView(QWidget* parent)
    : RoundedView(parent), changeIconButton_(SettingRowStyle::makeRowButton(this)), iconStar_(new ImageView(this)),
      changeIconLabel_(new QLabel(this)), arrowImage_(new ImageView(this)) {
    setupAppViewStyle();
    layoutAppView();
}

void AppView::setupAppViewStyle() {
    SettingRowStyle::applyRowLook(this);
    iconStar_->setImageNamed("ic_app_change");
    arrowImage_->setImageNamed("ic_chevron_right");
    arrowImage_->setContentMode(ImageView::ContentMode::aspectFit);
    changeIconLabel_->setText("Change app icon");
    // The label's text has to be set before this line, because it is copied from there.
    changeIconButton_->setAccessibleName(changeIconLabel_->text());
    SettingRowStyle::styleTitle(changeIconLabel_);
    SettingRowStyle::passTaps(iconStar_);
    SettingRowStyle::passTaps(arrowImage_);
}

void AppView::layoutAppView() {
    Anchors(iconStar_).size(scaled(24), scaled(24));
    Anchors(iconStar_).left(leftOf(this), scaled(10));
    Anchors(iconStar_).centerY(centerYOf(this));
    Anchors(changeIconLabel_).left(rightOf(iconStar_), scaled(5));
    Anchors(changeIconLabel_).centerY(centerYOf(this));
    Anchors(arrowImage_).size(24, 24);
    // The arrow's size and its 12 inset are fixed values, while the star's are scaled.
    Anchors(arrowImage_).right(rightOf(this), -12);
    Anchors(arrowImage_).centerY(centerYOf(this));
}

}  // namespace vireloom
