/*
 * Shows a book cover with its title and author labels parented to the cover image, laid out for
 * one of two design sizes chosen by AppValues::isLongScreen. configureBookHeader fills the texts
 * and image, tints both labels from the cover, then relays out; each resize relays out too.
 */
#include "AudioChapterDetailView.h"

#include <algorithm>
#include <cmath>

#include "AppValues.h"
#include "Components/Others/CoverTextColor.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"

namespace vireloom {

namespace {
constexpr int kTitleLines = 4;
constexpr int kAuthorLines = 2;
// Space kept between the title's last line and the author.
constexpr int kTitleGap = 8;
}  // namespace

AudioChapterDetailView::AudioChapterDetailView(QWidget* parent)
    : QWidget(parent), bookImage_(new ImageView(this)) {
    const bool longScreen = AppValues::isLongScreen();
    bookImage_->setContentMode(ImageView::ContentMode::aspectFit);
    titleBookLabel_ = LineLimitedLabel::make(bookImage_, kTitleLines, colorOffWhite(), longScreen ? 24 : 13,
                                             FontStyle::Bold, Qt::AlignHCenter | Qt::AlignTop);
    authorBookLabel_ = LineLimitedLabel::make(bookImage_, kAuthorLines, colorOffWhite(), longScreen ? 16 : 10,
                                              FontStyle::Regular, Qt::AlignHCenter | Qt::AlignBottom);
}

void AudioChapterDetailView::configureBookHeader(const BookModel& book) {
    titleBookLabel_->setText(QString::fromStdString(book.title));
    authorBookLabel_->setText(QString::fromStdString(book.author));
    bookImage_->setImageNamed(QString::fromStdString(book.thumb));
    for (LineLimitedLabel* label : {titleBookLabel_, authorBookLabel_})
        setTextColor(label, coverTextColor(QString::fromStdString(book.thumb), colorOffWhite()));
    layoutViews();
}

void AudioChapterDetailView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void AudioChapterDetailView::layoutViews() {
    const bool longScreen = AppValues::isLongScreen();
    const QSize design = longScreen ? QSize(210, 288) : QSize(114, 156);
    // A header shorter than the cover shows it whole, scaled down to the header's height.
    const double k = height() > 0 ? std::min(1.0, double(height()) / design.height()) : 1.0;
    // Example: a short screen (design 114 by 156) in a 120-high header gives k = 120/156, about
    // 0.769, so the cover is 88 by 120, px(20) is 15 and textW is 88 - 30 = 58.
    const auto px = [k](double v) { return static_cast<int>(std::lround(v * k)); };
    const QSize image(px(design.width()), px(design.height()));
    // Centred horizontally and bottom-aligned; the labels' coordinates are relative to the cover,
    // which is their parent.
    bookImage_->setGeometry((width() - image.width()) / 2, height() - image.height(), image.width(), image.height());
    const int textW = image.width() - 2 * px(20);
    // The author sits at the foot of the cover; the title takes the room above it.
    authorBookLabel_->fit(textW);
    const int authorH = authorBookLabel_->heightForWidth(textW);
    const int authorTop = image.height() - px(longScreen ? 22 : 12) - authorH;
    // The author's height is measured at textW after fitting, and its top is set from the cover's
    // bottom margin upward.
    authorBookLabel_->setGeometry(px(20), authorTop, textW, std::max(0, authorH));
    const int titleTop = px(longScreen ? 60 : 27);
    // Clamped at zero so a tall author block cannot give the title a negative height; fit gets
    // this room as its limit.
    const int titleRoom = std::max(0, authorTop - kTitleGap - titleTop);
    titleBookLabel_->fit(textW, titleRoom);
    // The height is the lesser of the room and what the fitted title needs at textW.
    titleBookLabel_->setGeometry(px(20), titleTop, textW, std::min(titleRoom, titleBookLabel_->heightForWidth(textW)));
}

}  // namespace vireloom
