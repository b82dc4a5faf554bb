/*
 * Builds a cover cell in which the image fills the cell, scaled to fit, with a wrapped bold title
 * near its top and an author line pinned near its foot. configureThumbCell fills all three from
 * one table entry.
 */
#include "OnboardingThumbCell.h"

#include <QLabel>

#include "Components/Others/CoverTextColor.h"
#include "Components/Others/ImageView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

namespace {
// Gives both over-cover labels the same look. The maximum height caps each label at `lines` lines
// of its font, so longer text is cut rather than making the label taller.
void styleOverCover(QLabel* label, int size, FontStyle style, int lines) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(appFont(size, style));
    setTextColor(label, colorOffWhite());
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines);
}
}  // namespace

OnboardingThumbCell::OnboardingThumbCell(QWidget* parent)
    : CollectionViewCell(parent),
      thumbImageView_(new ImageView(this)),
      titleLabel_(new QLabel(this)),
      authorLabel_(new QLabel(this)) {
    thumbImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    Anchors(thumbImageView_).edges(this);
    styleOverCover(titleLabel_, 13, FontStyle::Bold, 3);
    styleOverCover(authorLabel_, 11, FontStyle::Regular, 2);
    // Replaces the top alignment set by styleOverCover, so the author text sits on the label's
    // bottom edge near the cell's foot.
    authorLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    Anchors(titleLabel_).top(topOf(this), 40);
    Anchors(titleLabel_).horizontalEdges(this, scaled(26));
    Anchors(authorLabel_).bottom(bottomOf(this), -15);
    Anchors(authorLabel_).horizontalEdges(this, scaled(10));
}

void OnboardingThumbCell::configureThumbCell(const thumbOnboardingModel& model) {
    thumbImageView_->setImageNamed(QString::fromStdString(model.thumb));
    // Both labels take the colour that coverTextColor chooses for this cover name, with off-white
    // passed as its second argument.
    for (QLabel* label : {titleLabel_, authorLabel_})
        setTextColor(label, coverTextColor(QString::fromStdString(model.thumb), colorOffWhite()));
    titleLabel_->setText(QString::fromStdString(model.title));
    authorLabel_->setText(QString::fromStdString(model.author));
}

}  // namespace vireloom
