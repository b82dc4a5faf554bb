/*
 * Builds a sheet header from a rounded grab indicator above a centred bold title. Setup styles
 * both children once. Layout places them from the current size, and it runs again on every resize.
 * sizeHint adds the same offsets to the title's own hint height. applyReadingMode recolours both
 * children from the theme looked up for the given mode.
 */
#include "ModalHeader.h"

#include <QLabel>
#include <cmath>

#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

namespace {
constexpr int kIndicatorWidth = 36;
constexpr int kIndicatorHeight = 5;
}  // namespace

ModalHeader::ModalHeader(QWidget* parent)
    : QWidget(parent), indicatorView_(new RoundedView(this)), titleLabel_(new QLabel(this)) {
    setupModalHeaderViews();
    layoutModalHeaderViews();
}

void ModalHeader::setupModalHeaderViews() {
    setCornerRadius(indicatorView_, 2.5);
    indicatorView_->setBackgroundColor(withAlpha(colorNearBlack(), 0.2));
    setTextColor(titleLabel_, colorNearBlack());
    titleLabel_->setFont(appFont(18, FontStyle::Bold));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setTextFormat(Qt::PlainText);
}

void ModalHeader::layoutModalHeaderViews() {
    const int indicatorTop = scaledPx(15);
    // Centres the indicator horizontally; e.g. a width of 393 puts its left edge at (393 − 36) / 2
    // = 178.
    indicatorView_->setGeometry((width() - kIndicatorWidth) / 2, indicatorTop, kIndicatorWidth, kIndicatorHeight);
    const int titleTop = indicatorTop + kIndicatorHeight + 10;
    // The title takes the rest of the height; clamped at 0 so a header shorter than titleTop gets
    // an empty label, not a negative height.
    titleLabel_->setGeometry(0, titleTop, width(), std::max(0, height() - titleTop));
}

QSize ModalHeader::sizeHint() const {
    return {scaledPx(393), scaledPx(15) + kIndicatorHeight + 10 + titleLabel_->sizeHint().height()};
}

void ModalHeader::applyReadingMode(const QString& mode) {
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    setTextColor(titleLabel_, theme->text);
    indicatorView_->setBackgroundColor(theme->track);
}

void ModalHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutModalHeaderViews();
}

}  // namespace vireloom
