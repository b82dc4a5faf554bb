/*
 * Lays out one search result card: a bordered, rounded panel with a cover picture that has the
 * title and author printed on it, and title, author and subtitle lines below. fill sets every text
 * and the cover, colours the printed text from that cover's name, and lays the card out again.
 * resizeEvent also calls layoutCard, which is where all the geometry is computed.
 */
#include "BookCell.h"

#include <algorithm>

#include "Components/Others/CoverTextColor.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "ViewModels/BookCoverTable.h"

namespace vireloom {

BookCell::BookCell(QWidget* parent)
    : BaseCollectionViewCell(parent),
      contentView_(new RoundedView(this)),
      bgThumbImageView_(new ImageView(contentView_)),
      thumbView_(new QWidget(contentView_)),
      frameNameView_(new QWidget(thumbView_)),
      thumbTitleLabel_(LineLimitedLabel::make(frameNameView_, 3, colorCream(), 14, FontStyle::Bold, Qt::AlignHCenter | Qt::AlignBottom)),
      thumbAuthorLabel_(LineLimitedLabel::make(thumbView_, 1, colorCream(), 10, FontStyle::Regular, Qt::AlignHCenter | Qt::AlignVCenter)),
      titleLabel_(LineLimitedLabel::make(contentView_, 2, colorNearBlack(), 14, FontStyle::Bold)),
      authorLabel_(LineLimitedLabel::make(contentView_, 1, colorTextGray(), 13, FontStyle::Bold)),
      subtitleLabel_(LineLimitedLabel::make(contentView_, 2, colorTextGray(), 14, FontStyle::Regular)) {
    contentView_->setBackgroundColor(colorBone());
    contentView_->setBorder(1, colorNearBlack());
    setCornerRadius(contentView_, scaled(10));
    bgThumbImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    // The placeholder cover shows until fill names the real one.
    bgThumbImageView_->setImageNamed(BookCoverTable::placeholder);
    // The printed title is set smaller, rather than shortened, while it needs more lines than its
    // frame holds.
    thumbTitleLabel_->setShrinksToLines(true);
}

void BookCell::fill(const QString& title, const QString& author, const QString& subtitle, const QString& cover) {
    titleLabel_->setText(title);
    thumbTitleLabel_->setText(title);
    authorLabel_->setText(author);
    thumbAuthorLabel_->setText(author);
    subtitleLabel_->setText(subtitle);
    bgThumbImageView_->setImageNamed(cover);
    for (QLabel* label : {static_cast<QLabel*>(thumbTitleLabel_), static_cast<QLabel*>(thumbAuthorLabel_)})
        setTextColor(label, coverTextColor(cover, colorCream()));
    layoutCard();
}

void BookCell::resizeEvent(QResizeEvent* event) {
    BaseCollectionViewCell::resizeEvent(event);
    layoutCard();
}

void BookCell::layoutCard() {
    const int w = width();
    contentView_->setGeometry(rect());
    const int coverW = static_cast<int>(scaled(110));
    const int coverH = static_cast<int>(scaled(150));
    // The cover is centred horizontally, 10 from the top. For example, with scaled(110) = 110 in a
    // 175-wide cell, x = (175 − 110) / 2 = 32.
    const QRect cover((w - coverW) / 2, 10, coverW, coverH);
    bgThumbImageView_->setGeometry(cover);
    thumbView_->setGeometry(cover);
    const int authorW = std::max(0, coverW - 20);
    thumbAuthorLabel_->fit(authorW);
    const int authorH = thumbAuthorLabel_->fontMetrics().height();
    // In thumbView_'s coordinates, the author line ends 10 above the cover's bottom edge.
    const int authorTop = coverH - 10 - authorH;
    thumbAuthorLabel_->setGeometry(10, authorTop, authorW, authorH);
    const int side = static_cast<int>(scaled(15));
    // The title frame runs from 10 below the cover's top to 65 above the author line. With
    // scaled(150) = 150 and a 14-pixel author line, authorTop is 126 and the frame is 126 − 65 =
    // 61 high; std::max keeps sizes from going negative on small covers.
    frameNameView_->setGeometry(side, 10, std::max(0, coverW - 2 * side), std::max(0, authorTop - 55 - 10));
    // The printed title keeps its lines whole inside its frame.
    thumbTitleLabel_->fit(frameNameView_->width(), frameNameView_->height());
    thumbTitleLabel_->setGeometry(frameNameView_->rect());

    const int inset = static_cast<int>(scaled(5));
    const int textW = std::max(0, w - 2 * inset);
    // QRect::bottom() is top + height − 1, hence the + 1; the text starts scaled(18) below the
    // cover.
    int y = cover.bottom() + 1 + static_cast<int>(scaled(18));
    for (LineLimitedLabel* label : {titleLabel_, authorLabel_, subtitleLabel_}) {
        label->fit(textW);
        // Each label's height comes from heightForWidth after fitting to the shared width. The
        // labels are stacked with a gap equal to the side inset, so a longer title pushes the
        // author and subtitle down.
        const int h = label->heightForWidth(textW);
        label->setGeometry(inset, y, textW, h);
        y += h + inset;
    }
}

}  // namespace vireloom
