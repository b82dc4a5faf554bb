/*
 * Builds and lays out the suggestion-strip card: a cover image filling the top 195 scaled pixels
 * with the title and author printed over it, then the title in a frame below and a one-line author
 * pinned to the cell's bottom. The constructor creates the widgets and shows the placeholder
 * cover. configureBookSearchCell copies the model's texts into both pairs of labels, picks the
 * cover from the table, recolours the printed texts for that cover and lays out again. resizeEvent
 * also runs layoutCard, so the geometry follows both new data and new sizes.
 */
#include "BookSearchCell.h"

#include <algorithm>

#include "Components/Others/CoverTextColor.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "ViewModels/BookCoverTable.h"

namespace vireloom {

BookSearchCell::BookSearchCell(QWidget* parent)
    : BaseCollectionViewCell(parent),
      coverThumbImageView_(new ImageView(this)),
      titleThumbLabel_(LineLimitedLabel::make(coverThumbImageView_, 5, colorCream(), 15, FontStyle::Bold, Qt::AlignHCenter | Qt::AlignTop)),
      authorThumbLabel_(LineLimitedLabel::make(coverThumbImageView_, 1, colorCream(), 10, FontStyle::Regular, Qt::AlignHCenter | Qt::AlignVCenter)),
      nameBookLabel_(nullptr),
      frameNameBookView_(new QWidget(this)),
      authorLabel_(LineLimitedLabel::make(this, 1, colorDimGray(), 14, FontStyle::Bold, Qt::AlignLeft | Qt::AlignVCenter)) {
    // Members are built in declaration order, and nameBookLabel_ is declared before its parent
    // frameNameBookView_; it is therefore left null in the initialiser list and made here, once
    // the frame exists.
    nameBookLabel_ = LineLimitedLabel::make(frameNameBookView_, 2, colorNearBlack(), 14, FontStyle::Bold, Qt::AlignLeft | Qt::AlignVCenter);
    coverThumbImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    coverThumbImageView_->setImageNamed(BookCoverTable::placeholder);
}

void BookSearchCell::configureBookSearchCell(const BookSearchModel& book, int coverPosition) {
    authorLabel_->setText(QString::fromStdString(book.author));
    authorThumbLabel_->setText(QString::fromStdString(book.author));
    nameBookLabel_->setText(QString::fromStdString(book.title));
    titleThumbLabel_->setText(QString::fromStdString(book.title));
    // The table entry for coverPosition names both the image and the key for the text colour
    // below.
    const QString cover = QString::fromStdString(BookCoverTable::entry(coverPosition));
    coverThumbImageView_->setImageNamed(cover);
    // Both printed labels get the colour coverTextColor gives for this cover name, with cream
    // passed as its second argument.
    for (QLabel* label : {static_cast<QLabel*>(titleThumbLabel_), static_cast<QLabel*>(authorThumbLabel_)})
        setTextColor(label, coverTextColor(cover, colorCream()));
    // New texts change how many lines fit, so the card is laid out again.
    layoutCard();
}

void BookSearchCell::resizeEvent(QResizeEvent* event) {
    BaseCollectionViewCell::resizeEvent(event);
    layoutCard();
}

void BookSearchCell::layoutCard() {
    const int w = width();
    const int coverH = static_cast<int>(scaled(195));
    coverThumbImageView_->setGeometry(0, 0, w, coverH);
    // The printed texts keep 18 pixels on each side of the cover; a 142-wide cell gives 106, and a
    // cell narrower than 36 gives 0.
    const int textW = std::max(0, w - 36);
    titleThumbLabel_->fit(textW);
    // The printed title starts 37 below the cover's top and stops 30 above its bottom, which
    // leaves room for the printed author; with coverH 195 the box is 128 high.
    titleThumbLabel_->setGeometry(18, 37, textW, std::max(0, coverH - 37 - 30));
    authorThumbLabel_->fit(textW);
    const int thumbAuthorH = authorThumbLabel_->fontMetrics().height();
    // The printed author is one line high and sits 10 above the cover's bottom edge.
    authorThumbLabel_->setGeometry(18, coverH - 10 - thumbAuthorH, textW, thumbAuthorH);
    authorLabel_->fit(w);
    const int authorH = authorLabel_->fontMetrics().height();
    // The outer author takes the cell's last line, so the title frame is sized from what remains.
    authorLabel_->setGeometry(0, height() - authorH, w, authorH);
    const int gap = static_cast<int>(scaled(5));
    const int frameTop = coverH + gap;
    // The frame fills the space between the cover plus the gap and the author minus the gap,
    // clamped at 0 when the cell is too short.
    frameNameBookView_->setGeometry(0, frameTop, w, std::max(0, height() - authorH - gap - frameTop));
    nameBookLabel_->fit(w, frameNameBookView_->height());
    // The title takes only the height it needs, up to the frame's height, and is centred in the
    // frame; for example a 40-high frame and a 34-high title give a top of 3.
    const int nameH = std::min(frameNameBookView_->height(), nameBookLabel_->heightForWidth(w));
    nameBookLabel_->setGeometry(0, (frameNameBookView_->height() - nameH) / 2, w, nameH);
}

}  // namespace vireloom
