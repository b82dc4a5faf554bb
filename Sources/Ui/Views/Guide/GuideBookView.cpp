#include "GuideBookView.h"

#include <QLabel>
#include <QResizeEvent>

#include "Components/Others/ImageView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

namespace {
void styleLabel(QLabel* label, int size, FontStyle face, const QColor& color, int lines, Qt::Alignment align) {
    label->setTextFormat(Qt::PlainText);
    label->setFont(appFont(size, face));
    setTextColor(label, color);
    label->setAlignment(align);
    label->setWordWrap(lines > 1);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 1);
}
}  // namespace

GuideBookView::GuideBookView(QWidget* parent)
    : RoundedView(parent),
      bgThumbImageView_(new ImageView(this)),
      thumbView_(new QWidget(bgThumbImageView_)),
      frameNameView_(new QWidget(thumbView_)),
      thumbTitleLabel_(new QLabel(frameNameView_)),
      thumbAuthorLabel_(new QLabel(thumbView_)),
      titleLabel_(new QLabel(this)),
      authorLabel_(new QLabel(this)),
      subtitleLabel_(new QLabel(this)) {
    styling();
    layout();
}

void GuideBookView::styling() {
    setBackgroundColor(colorBone());
    setCornerRadius(this, scaled(10));
    setBorder(1, colorNearBlack());
    bgThumbImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    bgThumbImageView_->setImageNamed("book_sample_1");
    styleLabel(thumbTitleLabel_, 14, FontStyle::Bold, colorCream(), 4, Qt::AlignHCenter | Qt::AlignBottom);
    styleLabel(thumbAuthorLabel_, 10, FontStyle::Regular, colorCream(), 1, Qt::AlignHCenter);
    styleLabel(titleLabel_, 14, FontStyle::Bold, colorNearBlack(), 2, Qt::AlignLeft | Qt::AlignTop);
    styleLabel(authorLabel_, 13, FontStyle::Bold, colorTextGray(), 1, Qt::AlignLeft);
    styleLabel(subtitleLabel_, 14, FontStyle::Regular, colorTextGray(), 2, Qt::AlignLeft | Qt::AlignTop);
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
    fitCoverTitle();
}

void GuideBookView::resizeEvent(QResizeEvent* event) {
    RoundedView::resizeEvent(event);
    fitCoverTitle();
}

// The cover's title shrinks until it fits its frame in at most four lines.
void GuideBookView::fitCoverTitle() {
    const int width = frameNameView_->width();
    if (width <= 0) return;
    QFont font = appFont(14, FontStyle::Bold);
    for (double px = font.pixelSize(); px >= 6; px -= 0.5) {
        font.setPixelSize(static_cast<int>(px));
        const QFontMetrics metrics(font);
        const QRect needed = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, thumbTitleLabel_->text());
        if (needed.height() <= metrics.lineSpacing() * 4 && needed.width() <= width) break;
    }
    thumbTitleLabel_->setFont(font);
    thumbTitleLabel_->setMaximumHeight(QFontMetrics(font).lineSpacing() * 4 + 1);
}

}  // namespace vireloom
