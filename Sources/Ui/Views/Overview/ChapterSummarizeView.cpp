/*
 * Builds one chapter row whose whole body is a SymbolButton: the title and a chevron sit side by
 * side inside it, with a one-pixel line below. Taps on the button are throttled and handed to
 * onButtonTapped, which may be left empty.
 */
#include "ChapterSummarizeView.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <cmath>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"

namespace vireloom {

ChapterSummarizeView::ChapterSummarizeView(QWidget* parent)
    : QWidget(parent),
      chapterButton_(new SymbolButton(this)),
      iconImageView_(new ImageView(chapterButton_)),
      chapterLabel_(new QLabel(chapterButton_)),
      lineView_(new RoundedView(chapterButton_)) {
    chapterLabel_->setTextFormat(Qt::PlainText);
    chapterLabel_->setFont(appFont(15, FontStyle::Regular));
    chapterLabel_->setWordWrap(true);
    // The label lies on top of the button, so it lets mouse events through; a press on the title
    // then reaches the button beneath. The chevron does the same below.
    chapterLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextColor(chapterLabel_, colorNearBlack());
    iconImageView_->setImageNamed("ic_chevron_right");
    iconImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    iconImageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    lineView_->setBackgroundColor(withAlpha(colorNearBlack(), 0.2));

    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(chapterButton_);
    // Layout margins and spacing take whole pixels, so the scaled values are rounded; if
    // scaled(10) gave 10.4, the inset would be 10.
    const int inset = static_cast<int>(std::lround(scaled(10)));
    const int gap = static_cast<int>(std::lround(scaled(8)));
    auto* column = new QVBoxLayout(chapterButton_);
    column->setContentsMargins(0, gap, 0, 0);
    column->setSpacing(gap);
    auto* row = new QHBoxLayout;
    // The right margin is 7 rather than the 10 inset, which puts the chevron closer to the
    // trailing edge than the title is to the leading one.
    row->setContentsMargins(inset, 0, static_cast<int>(std::lround(scaled(7))), 0);
    row->setSpacing(inset);
    row->addWidget(chapterLabel_, 1);
    iconImageView_->setFixedSize(24, 24);
    row->addWidget(iconImageView_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    lineView_->setFixedHeight(1);
    column->addWidget(lineView_);

    // The QPointer makes a tap that arrives after the row is destroyed do nothing. disposeBag_
    // ends the subscription together with the row.
    QPointer<ChapterSummarizeView> self(this);
    throttledTaps(tapStream(chapterButton_))
        .subscribe([self](const Unit&) {
            if (self && self->onButtonTapped) self->onButtonTapped();
        })
        .disposed(disposeBag_);
}

}  // namespace vireloom
