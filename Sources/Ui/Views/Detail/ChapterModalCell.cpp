/*
 * Builds one row of the chapter list: a word-wrapped title, a 24-point chevron on its right
 * centred on the title, and a 1-point divider under the title, all inside a container that leaves
 * 20 points empty at the row's bottom. configure sets the title and dims the title and chevron
 * together. applyReadingMode recolours the parts from the mode's theme and stores the background
 * that paintEvent fills. heightFor repeats the constructor's layout arithmetic without a cell, so
 * the list can size each row in advance; the two must change together.
 */
#include "ChapterModalCell.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <cmath>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Views/Detail/ReadingMode.h"

namespace vireloom {

namespace {
constexpr double kChevron = 24;
// The title's width is the row minus the left margin, the gap before the chevron, the chevron's
// right margin and the chevron itself. Example: if scaled(10) is 10, a 360-wide row leaves 360 −
// 30 − 24 = 306.
double titleWidth(double rowWidth) { return rowWidth - scaled(10) - scaled(10) - scaled(10) - kChevron; }
}  // namespace

ChapterModalCell::ChapterModalCell(QWidget* parent)
    : BaseTableViewCell(parent),
      containerView_(new QWidget(this)),
      iconImageView_(new ImageView(containerView_)),
      chapterLabel_(new QLabel(containerView_)),
      lineView_(new RoundedView(containerView_)),
      background_(Qt::transparent) {
    chapterLabel_->setTextFormat(Qt::PlainText);
    chapterLabel_->setFont(appFont(15, FontStyle::Regular));
    chapterLabel_->setWordWrap(true);
    setTextColor(chapterLabel_, colorTextGray());
    iconImageView_->setImageNamed("ic_chevron_right");
    iconImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    lineView_->setBackgroundColor(colorTextGray());

    Anchors(containerView_).top(topOf(this));
    Anchors(containerView_).horizontalEdges(this);
    // Stopping the container 20 above the row's bottom leaves the space between rows; heightFor
    // adds the same 20.
    Anchors(containerView_).bottom(bottomOf(this), -20);
    Anchors(chapterLabel_).top(topOf(containerView_));
    Anchors(chapterLabel_).left(leftOf(containerView_), scaled(10));
    Anchors(chapterLabel_).right(leftOf(iconImageView_), -scaled(10));
    // The title ends 8 above the divider, which sits on the container's bottom.
    Anchors(chapterLabel_).bottom(topOf(lineView_), -scaled(8));
    Anchors(iconImageView_).right(rightOf(containerView_), -scaled(10));
    Anchors(iconImageView_).centerY(centerYOf(chapterLabel_));
    Anchors(iconImageView_).size(kChevron, kChevron);
    Anchors(lineView_).horizontalEdges(containerView_);
    Anchors(lineView_).bottom(bottomOf(containerView_));
    Anchors(lineView_).height(1);
}

void ChapterModalCell::configure(const QString& title, bool summarised) {
    chapterLabel_->setText(title);
    // Unsummarised chapters are dimmed to 0.4, and the title and chevron always share one alpha.
    const double alpha = summarised ? 1.0 : 0.4;
    setViewAlpha(chapterLabel_, alpha);
    setViewAlpha(iconImageView_, alpha);
}

void ChapterModalCell::applyReadingMode(const QString& mode) {
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    background_ = theme->page;
    setTextColor(chapterLabel_, theme->text);
    lineView_->setBackgroundColor(theme->divider);
    iconImageView_->setTintColor(theme->icon);
    update();
}

double ChapterModalCell::heightFor(const QString& title, double width) {
    const QFontMetrics metrics(appFont(15, FontStyle::Regular));
    // Clamped to at least 1, so boundingRect still gets a positive width when the list is narrower
    // than the margins.
    const int textWidth = std::max(1, static_cast<int>(titleWidth(width)));
    // The 100000-high box keeps long titles from being clipped, so the returned height is the full
    // wrapped height.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, title);
    // The title's height, plus the 8 gap, the 1 divider and the 20 bottom space, rounded up.
    // Example: a 36-high two-line title with scaled(8) of 8 gives 65.
    return std::ceil(bounds.height() + scaled(8) + 1 + 20);
}

void ChapterModalCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}

}  // namespace vireloom
