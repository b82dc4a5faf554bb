/*
 * Draws the choice pill: a bone fill with a thin black outline, darkened while pressed, with the
 * text 12 points in from the left and a 24-point icon 12 points in from the right, both centred
 * vertically.
 */
#include "SelectButton.h"

#include <QLabel>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"

namespace vireloom {

SelectButton::SelectButton(QWidget* parent)
    : QAbstractButton(parent), textLabel_(new QLabel(this)), iconImage_(new ImageView(this)) {
    setCursor(Qt::PointingHandCursor);
    // 27 is half the 54-point height, so both ends are fully round.
    setCornerRadius(this, 27);
    textLabel_->setTextFormat(Qt::PlainText);
    textLabel_->setFont(appFont(20, FontStyle::Regular));
    setTextColor(textLabel_, colorNearBlack());
    iconImage_->setImageNamed("ic_open");
    iconImage_->setContentMode(ImageView::ContentMode::aspectFit);
    // Touches go through the content to the button.
    textLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    iconImage_->setAttribute(Qt::WA_TransparentForMouseEvents);

    Anchors(textLabel_).left(leftOf(this), scaled(12));
    Anchors(textLabel_).centerY(centerYOf(this));
    Anchors(iconImage_).right(rightOf(this), -scaled(12));
    Anchors(iconImage_).centerY(centerYOf(this));
    Anchors(iconImage_).size(24, 24);
}

// 361 is the 393-point width less the 16-point margin on each side.
QSize SelectButton::sizeHint() const { return {361, 54}; }

void SelectButton::paintEvent(QPaintEvent*) {
    QColor fill = colorBone();
    // darker(105) divides the colour's brightness by 1.05, a slight shade for the pressed state.
    if (isDown()) fill = fill.darker(105);
    // A one-point black outline, as a layer's default border colour gives.
    RoundedView::paintBackground(this, fill, 1, Qt::black);
}

}  // namespace vireloom
