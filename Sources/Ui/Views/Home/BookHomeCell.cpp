#include "BookHomeCell.h"

#include <QFontMetrics>
#include <algorithm>

#include "Components/Others/CoverTextColor.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/LineLimitedLabel.h"
#include "Extensions/AppFonts.h"
#include "Extensions/ViewExtensions.h"
#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"

namespace vireloom {

BookHomeCell::BookHomeCell(QWidget* parent)
    : BaseCollectionViewCell(parent),
      bgSeletedView_(new ImageView(this)),
      frameTitleLabel_(new QWidget(this)),
      titleLabel_(LineLimitedLabel::make(frameTitleLabel_, 3, Qt::white, 9, FontStyle::Bold, Qt::AlignHCenter | Qt::AlignTop)),
      authorLabel_(LineLimitedLabel::make(this, 1, Qt::white, 7, FontStyle::Regular, Qt::AlignHCenter | Qt::AlignVCenter)) {
    bgSeletedView_->setContentMode(ImageView::ContentMode::aspectFill);
    bgSeletedView_->setImageNamed("book_sample_6");
    // Taps belong to the cell as a whole.
    for (QWidget* w : {static_cast<QWidget*>(bgSeletedView_), frameTitleLabel_, static_cast<QWidget*>(titleLabel_),
                       static_cast<QWidget*>(authorLabel_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BookHomeCell::configureBook(const BookModel& book, const QString& imageName) {
    configure(QString::fromStdString(book.title), QString::fromStdString(book.author), imageName);
}

void BookHomeCell::configureSuggestedBook(const BookSearchModel& book, const QString& imageName) {
    configure(QString::fromStdString(book.title), QString::fromStdString(book.author), imageName);
}

void BookHomeCell::configure(const QString& title, const QString& author, const QString& imageName) {
    titleLabel_->setText(title);
    authorLabel_->setText(author);
    // An unknown name leaves the cover blank rather than keeping the previous one.
    bgSeletedView_->setImageNamed(imageName);
    const QColor text = coverTextColor(imageName, Qt::white);
    for (QLabel* label : {titleLabel_, authorLabel_}) setTextColor(label, text);
    // A new cell gets its size after its book: its texts are fitted to that size, once, when it comes.
    if (testAttribute(Qt::WA_Resized)) resizeEvent(nullptr);
}

void BookHomeCell::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    bgSeletedView_->setGeometry(0, 0, w, h);
    const int textWidth = std::max(0, w - 16);
    authorLabel_->fit(textWidth);
    const int authorHeight = QFontMetrics(authorLabel_->font()).height();
    const int authorTop = h - 10 - authorHeight;
    authorLabel_->setGeometry(8, authorTop, textWidth, authorHeight);
    titleLabel_->fit(textWidth);
    const QFontMetrics metrics(titleLabel_->font());
    const int lineHeight = metrics.lineSpacing();
    // The last line shown needs the font's whole height, which may be more than a line's step.
    const int threeLines = (titleLabel_->maximumLines() - 1) * lineHeight + std::max(lineHeight, metrics.height());
    // The title area starts 20 down, higher (to 4) where three whole lines would not fit above the author.
    const int frameTop = std::clamp(authorTop - 7 - threeLines, 4, 20);
    const int frameHeight = std::max(0, authorTop - 7 - frameTop);
    frameTitleLabel_->setGeometry(8, frameTop, textWidth, frameHeight);
    const int needed = titleLabel_->heightForWidth(frameTitleLabel_->width());
    const int titleHeight = std::min({frameHeight, threeLines, std::max(needed, lineHeight)});
    titleLabel_->setGeometry(0, 0, frameTitleLabel_->width(), titleHeight);
}

}  // namespace vireloom
