/*
 * Lays out the wide explore card: a bone, black-bordered rounded box filling the cell, with an 80
 * by 110 cover at its top left. The title and author are drawn over the sample image, and a title,
 * author and subtitle column sits to the right, centred vertically. All geometry comes from
 * layoutCard, which runs on each resize. The class sets no texts, so hosts reach the labels
 * through the accessors.
 */
#include "FreeBooksCell.h"

#include <algorithm>

#include "Components/Others/ImageView.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

FreeBooksCell::FreeBooksCell(QWidget* parent)
    : BaseCollectionViewCell(parent),
      contentView_(new RoundedView(this)),
      thumbBookImageView_(new ImageView(contentView_)),
      thumbView_(new QWidget(contentView_)),
      thumbCenterView_(new QWidget(thumbView_)),
      thumbTitleLabel_(LineLimitedLabel::make(thumbCenterView_, 4, colorCream(), 13, FontStyle::Bold, Qt::AlignHCenter | Qt::AlignTop)),
      thumbAuthorLabel_(LineLimitedLabel::make(thumbView_, 1, colorCream(), 8, FontStyle::Regular, Qt::AlignHCenter | Qt::AlignVCenter)),
      infoView_(new QWidget(contentView_)),
      titleLabel_(LineLimitedLabel::make(infoView_, 2, colorNearBlack(), 14, FontStyle::Bold)),
      authorLabel_(LineLimitedLabel::make(infoView_, 1, colorDimGray(), 13, FontStyle::Bold)),
      subtitleLabel_(LineLimitedLabel::make(infoView_, 2, colorTextGray(), 14, FontStyle::Regular)) {
    contentView_->setBackgroundColor(colorBone());
    contentView_->setBorder(1, Qt::black);
    setCornerRadius(contentView_, scaled(15));
    thumbBookImageView_->setImageNamed("book_sample_1");
    thumbBookImageView_->setContentMode(ImageView::ContentMode::aspectFit);
}

void FreeBooksCell::resizeEvent(QResizeEvent* event) {
    BaseCollectionViewCell::resizeEvent(event);
    layoutCard();
}

void FreeBooksCell::layoutCard() {
    // Scales a design value and truncates it to whole pixels.
    const auto s = [](double v) { return static_cast<int>(scaled(v)); };
    contentView_->setGeometry(rect());
    const QRect cover(s(10), s(10), s(80), s(110));
    thumbBookImageView_->setGeometry(cover);
    // thumbView_ covers the image exactly, so the printed title and author are placed in cover
    // coordinates.
    thumbView_->setGeometry(cover);
    // The title area keeps a scaled 10 margin on each side, but its 25 offset from the top and its
    // 60 height are not scaled.
    thumbCenterView_->setGeometry(s(10), 25, std::max(0, cover.width() - 2 * s(10)), 60);
    thumbTitleLabel_->fit(thumbCenterView_->width(), thumbCenterView_->height());
    // The printed title takes only the height its lines need at the area's width.
    thumbTitleLabel_->setGeometry(0, 0, thumbCenterView_->width(), thumbTitleLabel_->heightForWidth(thumbCenterView_->width()));
    const int authorW = std::max(0, cover.width() - 18);
    thumbAuthorLabel_->fit(authorW);
    const int authorH = thumbAuthorLabel_->fontMetrics().height();
    // The printed author keeps 9 pixels on each side and sits 11 above the cover's bottom.
    thumbAuthorLabel_->setGeometry(9, cover.height() - 11 - authorH, authorW, authorH);

    // QRect::right() is the last pixel column, so +1 gives the cover's far edge before the 10 gap;
    // unscaled that is 10 + 80 − 1 + 1 + 10 = 100.
    const int left = cover.right() + 1 + s(10);
    // The column stops 10 short of the card's right edge; a 340-wide card gives 230.
    const int columnW = std::max(0, width() - 10 - left);
    // The title wraps 10 narrower than the author and subtitle.
    titleLabel_->fit(std::max(0, columnW - s(10)));
    authorLabel_->fit(columnW);
    subtitleLabel_->fit(columnW);
    const int titleH = titleLabel_->heightForWidth(std::max(0, columnW - s(10)));
    const int authorRowH = authorLabel_->heightForWidth(columnW);
    const int subtitleH = subtitleLabel_->heightForWidth(columnW);
    // The column's height is the three label heights plus two gaps of 5.
    const int columnH = titleH + s(5) + authorRowH + s(5) + subtitleH;
    // The column is centred in the card: a 130-high card and a 90-high column give a top of 20.
    infoView_->setGeometry(left, (height() - columnH) / 2, columnW, columnH);
    titleLabel_->setGeometry(0, 0, std::max(0, columnW - s(10)), titleH);
    authorLabel_->setGeometry(0, titleH + s(5), columnW, authorRowH);
    subtitleLabel_->setGeometry(0, titleH + s(5) + authorRowH + s(5), columnW, subtitleH);
}

}  // namespace vireloom
