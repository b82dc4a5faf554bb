/*
 * Draws the fixed add-book item: a sample cover filling the cell, a 20-point add icon centred 25
 * from the top, and a centred "Add book" caption under it. Every child ignores the mouse so taps
 * reach the cell itself. resizeEvent places the children by hand from the cell's size.
 */
#include "AddBookCell.h"

#include <QLabel>

#include "Components/Others/ImageView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"

namespace vireloom {

AddBookCell::AddBookCell(QWidget* parent)
    : BaseCollectionViewCell(parent), bgSeletedView_(new ImageView(this)), titleLabel_(new QLabel(this)),
      iconImage_(new ImageView(this)) {
    bgSeletedView_->setImageNamed("book_sample_6");
    bgSeletedView_->setContentMode(ImageView::ContentMode::aspectFill);
    iconImage_->setImageNamed("ic_add");
    iconImage_->setContentMode(ImageView::ContentMode::aspectFit);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(10, FontStyle::Bold));
    titleLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextAndColor(titleLabel_, "Add book", colorNearBlack());
    for (QWidget* w : {static_cast<QWidget*>(bgSeletedView_), static_cast<QWidget*>(titleLabel_),
                       static_cast<QWidget*>(iconImage_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AddBookCell::resizeEvent(QResizeEvent*) {
    bgSeletedView_->setGeometry(0, 0, width(), height());
    iconImage_->setGeometry((width() - 20) / 2, 25, 20, 20);
    // QRect::bottom is one less than top plus height, so adding 1 gives the icon's foot at 45, and
    // the caption starts 5 below that at 50. Its width keeps 5 clear on each side and never goes
    // below zero.
    titleLabel_->setGeometry(5, iconImage_->geometry().bottom() + 1 + 5, std::max(0, width() - 10),
                             titleLabel_->sizeHint().height());
}

}  // namespace vireloom
