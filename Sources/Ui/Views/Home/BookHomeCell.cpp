#include "BookHomeCell.h"

#include <QFontMetrics>
#include <QLabel>
#include <algorithm>

#include "Components/Others/CoverTextColor.h"
#include "Components/Others/ImageView.h"
#include "Extensions/AppFonts.h"
#include "Models/BookModel.h"
#include "Models/BookSearchModel.h"

namespace vireloom {

namespace {
constexpr int kTitleLines = 3;

QLabel* makeCoverLabel(QWidget* parent, const QFont& font, bool wraps) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(wraps);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    return label;
}
}  // namespace

BookHomeCell::BookHomeCell(QWidget* parent)
    : BaseCollectionViewCell(parent),
      bgSeletedView_(new ImageView(this)),
      frameTitleLabel_(new QWidget(this)),
      titleLabel_(makeCoverLabel(frameTitleLabel_, appFont(9, FontStyle::Bold), true)),
      authorLabel_(makeCoverLabel(this, appFont(7, FontStyle::Regular), false)) {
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
    for (QLabel* label : {titleLabel_, authorLabel_}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, text);
        label->setPalette(p);
    }
    resizeEvent(nullptr);
}

void BookHomeCell::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    bgSeletedView_->setGeometry(0, 0, w, h);
    const int authorHeight = QFontMetrics(authorLabel_->font()).height();
    const int authorTop = h - 10 - authorHeight;
    authorLabel_->setGeometry(8, authorTop, std::max(0, w - 16), authorHeight);
    const QFontMetrics metrics(titleLabel_->font());
    const int lineHeight = metrics.lineSpacing();
    // The last line shown needs the font's whole height, which may be more than a line's step.
    const int threeLines = (kTitleLines - 1) * lineHeight + std::max(lineHeight, metrics.height());
    // The title area starts 20 down, higher (to 4) where three whole lines would not fit above the author.
    const int frameTop = std::clamp(authorTop - 7 - threeLines, 4, 20);
    const int frameHeight = std::max(0, authorTop - 7 - frameTop);
    frameTitleLabel_->setGeometry(8, frameTop, std::max(0, w - 16), frameHeight);
    const int needed = titleLabel_->heightForWidth(frameTitleLabel_->width());
    const int titleHeight = std::min({frameHeight, threeLines, std::max(needed, lineHeight)});
    titleLabel_->setGeometry(0, 0, frameTitleLabel_->width(), titleHeight);
}

}  // namespace vireloom
