/*
 * Draws the book thumbnail at the top of the overview: a bone-coloured band 280 high, with a
 * 160×219 cover centred 30 above its bottom. The title sits in a frame 44 below the cover's top
 * and the author 17 above its bottom, both inset 21. setCover swaps the image and picks a text
 * colour for it. configureThumb sets cover, title and author, then refits the title to at most
 * four lines.
 */
#include "ThumbBookSumarizeView.h"

#include <QLabel>

#include "Components/Others/CoverTextColor.h"
#include "Components/Others/ElidedLabel.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LabelFitting.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

namespace {
// 160 - 42 = 118: the cover's width less its two 21 insets, the width the title frame actually
// gives the label.
constexpr int kTitleWidth = 160 - 2 * 21;
}

ThumbBookSumarizeView::ThumbBookSumarizeView(QWidget* parent)
    : QWidget(parent),
      bgView_(new RoundedView(this)),
      thumbBookImageView_(new ImageView(bgView_)),
      frameTitleView_(new QWidget(thumbBookImageView_)),
      titleLabel_(new QLabel(frameTitleView_)),
      authorLabel_(new ElidedLabel(thumbBookImageView_)) {
    bgView_->setBackgroundColor(colorBone());
    thumbBookImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    for (QLabel* label : {titleLabel_, static_cast<QLabel*>(authorLabel_)}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    // Starts on book_sample_7, so a cover shows before configureThumb supplies the book's own.
    setCover("book_sample_7");
    titleLabel_->setWordWrap(true);
    authorLabel_->setFont(appFont(10, FontStyle::Regular));

    Anchors(bgView_).edges(this);
    setFixedHeight(280);
    Anchors(thumbBookImageView_).centerX(centerXOf(bgView_));
    Anchors(thumbBookImageView_).bottom(bottomOf(bgView_), -30);
    Anchors(thumbBookImageView_).size(160, 219);
    Anchors(frameTitleView_).top(topOf(thumbBookImageView_), 44);
    Anchors(frameTitleView_).horizontalEdges(thumbBookImageView_, 21);
    // The frame's height follows the label, so it grows with however many lines the title takes.
    Anchors(frameTitleView_).height(heightOf(titleLabel_));
    Anchors(titleLabel_).top(topOf(frameTitleView_));
    Anchors(titleLabel_).horizontalEdges(frameTitleView_);
    Anchors(authorLabel_).bottom(bottomOf(thumbBookImageView_), -17);
    Anchors(authorLabel_).horizontalEdges(thumbBookImageView_, 21);
    // The fit depends on the text, so configureThumb repeats it after each new title.
    fitLabelLines(titleLabel_, 15, FontStyle::Bold, 4, true, kTitleWidth);
}

void ThumbBookSumarizeView::setCover(const QString& thumb) {
    thumbBookImageView_->setImageNamed(thumb);
    // Cream on a dark cover, ink on a pale one.
    for (QLabel* label : {titleLabel_, static_cast<QLabel*>(authorLabel_)}) setTextColor(label, coverTextColor(thumb, colorCream()));
}

void ThumbBookSumarizeView::configureThumb(const QString& thumb, const QString& title, const QString& author) {
    setCover(thumb);
    titleLabel_->setText(title);
    authorLabel_->setText(author);
    // Refitted after the new title is set, because the line count is measured from the current
    // text at kTitleWidth.
    fitLabelLines(titleLabel_, 15, FontStyle::Bold, 4, true, kTitleWidth);
}

}  // namespace vireloom
