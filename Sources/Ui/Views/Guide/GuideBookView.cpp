/*
 * Builds a bordered book card: a cover image with the title and author drawn on it, and the title,
 * author and subtitle repeated below. The labels are LineLimitedLabels placed by anchors. fitTexts
 * recomputes their widths from the same constants the anchors use, on each setBook and resize,
 * then lays out from the inside out.
 */
#include "GuideBookView.h"

#include <QResizeEvent>
#include <algorithm>

#include "Components/Others/ImageView.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

GuideBookView::GuideBookView(QWidget* parent)
    : RoundedView(parent),
      bgThumbImageView_(new ImageView(this)),
      thumbView_(new QWidget(bgThumbImageView_)),
      frameNameView_(new QWidget(thumbView_)),
      thumbTitleLabel_(LineLimitedLabel::make(frameNameView_, 4, colorCream(), 14, FontStyle::Bold, Qt::AlignHCenter | Qt::AlignBottom)),
      thumbAuthorLabel_(LineLimitedLabel::make(thumbView_, 1, colorCream(), 10, FontStyle::Regular, Qt::AlignHCenter | Qt::AlignVCenter)),
      titleLabel_(LineLimitedLabel::make(this, 2, colorNearBlack(), 14, FontStyle::Bold)),
      authorLabel_(LineLimitedLabel::make(this, 1, colorTextGray(), 13, FontStyle::Bold)),
      subtitleLabel_(LineLimitedLabel::make(this, 2, colorTextGray(), 14, FontStyle::Regular)) {
    styling();
    layout();
}

void GuideBookView::styling() {
    setBackgroundColor(colorBone());
    setCornerRadius(this, scaled(10));
    setBorder(1, colorNearBlack());
    bgThumbImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    bgThumbImageView_->setImageNamed("book_sample_1");
    // The cover's title is set smaller, rather than shortened, while it needs more than its lines.
    thumbTitleLabel_->setShrinksToLines(true);
}

void GuideBookView::layout() {
    Anchors(bgThumbImageView_).centerX(centerXOf(this));
    Anchors(bgThumbImageView_).top(topOf(this), 10);
    Anchors(bgThumbImageView_).size(scaled(110), scaled(150));
    Anchors(thumbView_).edges(bgThumbImageView_);
    Anchors(thumbAuthorLabel_).horizontalEdges(thumbView_, 10);
    Anchors(thumbAuthorLabel_).bottom(bottomOf(thumbView_), -10);
    Anchors(frameNameView_).top(topOf(thumbView_), 10);
    Anchors(frameNameView_).horizontalEdges(thumbView_, scaled(15));
    // The title frame ends 55 above the cover's author, which fixes the height fitTexts computes.
    Anchors(frameNameView_).bottom(topOf(thumbAuthorLabel_), -55);
    Anchors(thumbTitleLabel_).horizontalEdges(frameNameView_);
    Anchors(thumbTitleLabel_).bottom(bottomOf(frameNameView_));
    Anchors(thumbTitleLabel_).top(topOf(frameNameView_));
    Anchors(titleLabel_).horizontalEdges(this, scaled(5));
    Anchors(titleLabel_).top(bottomOf(bgThumbImageView_), scaled(18));
    Anchors(authorLabel_).horizontalEdges(this, scaled(5));
    Anchors(authorLabel_).top(bottomOf(titleLabel_), scaled(5));
    Anchors(subtitleLabel_).horizontalEdges(this, scaled(5));
    Anchors(subtitleLabel_).top(bottomOf(authorLabel_), scaled(5));
}

void GuideBookView::setBook(const QString& title, const QString& author, const QString& subtitle) {
    thumbTitleLabel_->setText(title);
    thumbAuthorLabel_->setText(author);
    titleLabel_->setText(title);
    authorLabel_->setText(author);
    subtitleLabel_->setText(subtitle);
    fitTexts();
}

void GuideBookView::resizeEvent(QResizeEvent* event) {
    // The base class handles the resize first, then the texts are refitted to the new width.
    RoundedView::resizeEvent(event);
    fitTexts();
}

// The texts fitted to the widths the anchors give them; the cover's title also to its frame's height.
void GuideBookView::fitTexts() {
    // coverW mirrors the cover's anchored width at 908. The author loses the 10 inset on each side
    // from 910.
    const int coverW = static_cast<int>(std::lround(scaled(110)));
    const int authorW = std::max(0, coverW - 20);
    thumbAuthorLabel_->fit(authorW);
    const int frameW = std::max(0, coverW - 2 * static_cast<int>(std::lround(scaled(15))));
    // At a scale factor of 1 with an author 12 high, this gives 150 - 10 - 10 - 12 - 55 = 63, and
    // the frame width is 110 - 30 = 80.
    const int frameH = static_cast<int>(std::lround(scaled(150))) - 10 - 10 - thumbAuthorLabel_->heightForWidth(authorW) - 55;
    thumbTitleLabel_->fit(frameW, std::max(0, frameH));
    // The labels below take this card's own width less 5 on each side, so they depend on the
    // resize.
    const int belowW = std::max(0, width() - 2 * static_cast<int>(std::lround(scaled(5))));
    for (LineLimitedLabel* label : {titleLabel_, authorLabel_, subtitleLabel_}) label->fit(belowW);
    // The layout runs from the innermost holder outward, so each parent lays out children that are
    // already sized.
    for (QWidget* parent : {frameNameView_, thumbView_, static_cast<QWidget*>(this)}) layoutIfNeeded(parent);
}

}  // namespace vireloom
