#include "AudioChapterDetailView.h"

#include <QLabel>

#include "AppValues.h"
#include "Components/Others/CoverTextColor.h"
#include "Components/Others/ImageView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"

namespace vireloom {

AudioChapterDetailView::AudioChapterDetailView(QWidget* parent)
    : QWidget(parent),
      bookImage_(new ImageView(this)),
      titleBookLabel_(new QLabel(bookImage_)),
      authorBookLabel_(new QLabel(bookImage_)) {
    const bool longScreen = AppValues::isLongScreen();
    bookImage_->setContentMode(ImageView::ContentMode::aspectFit);
    titleBookLabel_->setFont(appFont(longScreen ? 24 : 13, FontStyle::Bold));
    authorBookLabel_->setFont(appFont(longScreen ? 16 : 10, FontStyle::Regular));
    for (QLabel* label : {titleBookLabel_, authorBookLabel_}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        setTextColor(label, colorOffWhite());
    }
}

void AudioChapterDetailView::configureBookHeader(const BookModel& book) {
    titleBookLabel_->setText(QString::fromStdString(book.title));
    authorBookLabel_->setText(QString::fromStdString(book.author));
    bookImage_->setImageNamed(QString::fromStdString(book.thumb));
    for (QLabel* label : {titleBookLabel_, authorBookLabel_})
        setTextColor(label, coverTextColor(QString::fromStdString(book.thumb), colorOffWhite()));
    layoutViews();
}

void AudioChapterDetailView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void AudioChapterDetailView::layoutViews() {
    const bool longScreen = AppValues::isLongScreen();
    const QSize image = longScreen ? QSize(210, 288) : QSize(114, 156);
    bookImage_->setGeometry((width() - image.width()) / 2, height() - image.height(), image.width(), image.height());
    const int textW = image.width() - 40;
    const QFontMetrics titleMetrics(titleBookLabel_->font());
    const int titleH = std::min(titleBookLabel_->heightForWidth(textW), titleMetrics.lineSpacing() * 4);
    titleBookLabel_->setGeometry(20, longScreen ? 60 : 27, textW, std::max(0, titleH));
    const QFontMetrics authorMetrics(authorBookLabel_->font());
    const int authorH = std::min(authorBookLabel_->heightForWidth(textW), authorMetrics.lineSpacing() * 2);
    authorBookLabel_->setGeometry(20, image.height() - (longScreen ? 22 : 12) - authorH, textW, std::max(0, authorH));
}

}  // namespace vireloom
