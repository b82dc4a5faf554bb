/*
 * Draws one cover of the picker grid: the image fills the cell, the title sits near its top and
 * the author near its bottom. configure sets the image, the text and a text colour suited to that
 * cover. The title's line fit is redone on every resize, because the grid sets the cell's width
 * only after configure has run.
 */
#include "CoverBookCell.h"

#include <QLabel>
#include <QResizeEvent>

#include "Components/Others/CoverTextColor.h"
#include "Components/Others/ElidedLabel.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LabelFitting.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

CoverBookCell::CoverBookCell(QWidget* parent)
    : BaseCollectionViewCell(parent), imageView_(new ImageView(this)), titleLabel_(new QLabel(this)), authorLabel_(new ElidedLabel(this)) {
    imageView_->setContentMode(ImageView::ContentMode::aspectFit);
    // Both labels start as centred plain text in off-white; configure recolours them for the
    // actual cover.
    for (QLabel* label : {titleLabel_, static_cast<QLabel*>(authorLabel_)}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setTextColor(label, colorOffWhite());
    }
    titleLabel_->setWordWrap(true);
    authorLabel_->setFont(appFont(10, FontStyle::Regular));
    Anchors(imageView_).edges(this);
    Anchors(titleLabel_).top(topOf(this), 27);
    // The 14 inset on each side is the 28 that fitTitle takes off the cell's width.
    Anchors(titleLabel_).horizontalEdges(this, 14);
    Anchors(authorLabel_).bottom(bottomOf(this), -12);
    Anchors(authorLabel_).horizontalEdges(this, 14);
}

void CoverBookCell::configure(const QString& cover, const QString& title, const QString& author) {
    imageView_->setImageNamed(cover);
    // coverTextColor is given the cover name, with off-white as its default, so the text colour
    // follows the chosen image.
    for (QLabel* label : {titleLabel_, static_cast<QLabel*>(authorLabel_)}) setTextColor(label, coverTextColor(cover, colorOffWhite()));
    titleLabel_->setText(title);
    authorLabel_->setText(author);
    fitTitle();
}

// The width passed is the cell's width less both 14 insets, floored at 1. A cell not yet sized
// (width 0) gives max(1, -28) = 1, never a zero or negative width.
void CoverBookCell::fitTitle() {
    // A cell is configured before the grid gives it its size, so the lines are counted again then.
    fitLabelLines(titleLabel_, 13, FontStyle::Bold, 4, false, std::max(1, width() - 28));
}

void CoverBookCell::resizeEvent(QResizeEvent* event) {
    // Refitting here also covers the first size the grid gives after configure.
    BaseCollectionViewCell::resizeEvent(event);
    fitTitle();
}

}  // namespace vireloom
