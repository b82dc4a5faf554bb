/*
 * Builds a format pill that fills its cell and whose look follows selection: selectionChanged
 * switches the panel between a dark fill with a light title and a light fill with a dark title,
 * and swaps the check image.
 */
#include "OptionSummaryCell.h"

#include <QLabel>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"

namespace vireloom {

OptionSummaryCell::OptionSummaryCell(QWidget* parent)
    : BaseCollectionViewCell(parent),
      contentView_(new RoundedView(this)),
      selectView_(new ImageView(contentView_)),
      titleLabel_(new QLabel(contentView_)) {
    Anchors(contentView_).edges(this);
    setCornerRadius(contentView_, 27);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(18, FontStyle::Regular));
    selectView_->setContentMode(ImageView::ContentMode::aspectFit);
    // Draws the unselected state at once, so a new cell is styled before any selection is
    // reported.
    selectionChanged(false);

    Anchors(selectView_).left(leftOf(contentView_), scaled(12));
    Anchors(selectView_).centerY(centerYOf(contentView_));
    Anchors(selectView_).size(scaled(20), scaled(20));
    Anchors(titleLabel_).left(rightOf(selectView_), scaled(10));
    // The title stops 30 short of the right edge, so long text does not run into the rounded end.
    Anchors(titleLabel_).right(rightOf(contentView_), -scaled(30));
    Anchors(titleLabel_).centerY(centerYOf(contentView_));
}

void OptionSummaryCell::selectionChanged(bool selected) {
    contentView_->setBackgroundColor(selected ? colorInk() : colorBone());
    // The border is the same in both states; only the fill, the image and the title colour change.
    contentView_->setBorder(1, Qt::black);
    selectView_->setImageNamed(selected ? "ic_select" : "ic_unselect");
    setTextColor(titleLabel_, selected ? colorCream() : colorNearBlack());
}

}  // namespace vireloom
