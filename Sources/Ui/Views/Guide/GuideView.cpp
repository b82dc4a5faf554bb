/*
 * Gives the guide's cards a shared look and a shared column, and builds the still step card on
 * them. GuideView and GuideCollectionView both call styleGuideCard in styling and then
 * makeGuideCardColumn in layout. The step card adds a picture under the texts; the picture's
 * height starts at zero and is set by configure.
 */
#include "GuideView.h"

#include <QBoxLayout>
#include <QLabel>

#include "Components/Others/ImageView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"

namespace vireloom {

void styleGuideCard(RoundedView* card, QLabel* title, QLabel* subtitle) {
    card->setBackgroundColor(colorBone());
    setCornerRadius(card, 24);
    card->setBorder(1, colorInk());
    title->setTextFormat(Qt::PlainText);
    title->setFont(appFont(18, FontStyle::Bold));
    setTextColor(title, colorNearBlack());
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setWordWrap(true);
    subtitle->setFont(appFont(16, FontStyle::Regular));
    setTextColor(subtitle, colorNearBlack());
    // Caps the word-wrapped subtitle at two lines plus 2 pixels of slack, so any third line is cut
    // off.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 2 + 2);
}

QVBoxLayout* makeGuideCardColumn(RoundedView* card, QLabel* title, QLabel* subtitle) {
    // Constructing the layout with the card as parent installs it as the card's layout, so this
    // must be called at most once per card.
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(5);
    column->addWidget(subtitle);
    column->addSpacing(10);
    return column;
}

GuideView::GuideView(QWidget* parent)
    : RoundedView(parent), titleLabel_(new QLabel(this)), subtitleLabel_(new QLabel(this)), imageView_(new ImageView(this)) {
    styling();
    layout();
}

void GuideView::styling() {
    styleGuideCard(this, titleLabel_, subtitleLabel_);
    imageView_->setContentMode(ImageView::ContentMode::aspectFit);
    setCornerRadius(imageView_, 14);
}

void GuideView::layout() {
    QVBoxLayout* column = makeGuideCardColumn(this, titleLabel_, subtitleLabel_);
    // The picture stays zero high until configure supplies the step's height, so an unconfigured
    // card shows no picture area.
    imageView_->setFixedHeight(0);
    column->addWidget(imageView_);
}

void GuideView::configure(const QString& title, const QString& subtitle, const QString& image, int imageHeight) {
    titleLabel_->setText(title);
    subtitleLabel_->setText(subtitle);
    imageView_->setImageNamed(image);
    // The fixed height replaces the zero set in layout and decides how tall the whole card is in
    // the page's column.
    imageView_->setFixedHeight(imageHeight);
}

}  // namespace vireloom
