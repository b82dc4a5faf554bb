/*
 * Builds one category tag: a black-bordered pill with a corner radius of 25, a 24-square icon near
 * its left edge and the title after the icon. configureCategoryCell keeps the model and sets the
 * title and icon. applySelectedLook switches the fill, the text colour, the icon tint and the font
 * weight together. prepareForReuse only puts back the initial fill, so the text colour, tint and
 * weight stay as they were until applySelectedLook runs again.
 */
#include "CategoryCell.h"

#include <QLabel>
#include <algorithm>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"

namespace vireloom {

CategoryCell::CategoryCell(QWidget* parent)
    : BaseCollectionViewCell(parent),
      bgInitColor(colorBone()),
      bgSelectColor(colorInk()),
      bgUnSelectColor(colorBone()),
      bgView_(new RoundedView(this)),
      cateIconImageView_(new ImageView(bgView_)),
      cateNameLabel_(new QLabel(bgView_)) {
    bgView_->setBackgroundColor(bgInitColor);
    bgView_->setBorder(1, Qt::black);
    setCornerRadius(bgView_, 25);
    cateIconImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    cateNameLabel_->setTextFormat(Qt::PlainText);
    cateNameLabel_->setFont(appFont(16, FontStyle::Regular));
    setTextColor(cateNameLabel_, colorNearBlack());
    setCursor(Qt::PointingHandCursor);
}

void CategoryCell::configureCategoryCell(const CategoryModel& model) {
    cateModel_ = model;
    cateNameLabel_->setText(QString::fromStdString(model.title));
    cateIconImageView_->setImageNamed(QString::fromStdString(model.icon));
}

void CategoryCell::applySelectedLook(bool selected) {
    bgView_->setBackgroundColor(selected ? bgSelectColor : bgUnSelectColor);
    setTextColor(cateNameLabel_, selected ? colorCream() : colorNearBlack());
    // The line icons are drawn dark: on the dark fill of a chosen tag they take the text's colour.
    cateIconImageView_->setTintColor(selected ? colorCream() : QColor());
    // The selected title is bold; CategoryView measures tag widths in the bold 16 face, so the
    // pill is wide enough for both looks.
    cateNameLabel_->setFont(appFont(16, selected ? FontStyle::Bold : FontStyle::Regular));
}

void CategoryCell::prepareForReuse() { bgView_->setBackgroundColor(bgInitColor); }

void CategoryCell::resizeEvent(QResizeEvent* event) {
    BaseCollectionViewCell::resizeEvent(event);
    bgView_->setGeometry(rect());
    // The icon sits 10 in from the left and is centred vertically: in a 50-high tag its top is at
    // 13.
    cateIconImageView_->setGeometry(10, (height() - 24) / 2, 24, 24);
    // 39 is the icon's 10 margin, plus its 24 width, plus a 5 gap.
    const int left = 10 + 24 + 5;
    const int labelH = cateNameLabel_->sizeHint().height();
    // The title runs to 10 short of the right edge, which matches the 49 pixels CategoryView adds
    // to each measured title.
    cateNameLabel_->setGeometry(left, (height() - labelH) / 2, std::max(0, width() - 10 - left), labelH);
}

}  // namespace vireloom
