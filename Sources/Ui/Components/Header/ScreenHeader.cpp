/*
 * Lays out a bar with a back button at the left, a close button at the right, a centred title, a
 * blank close button lying exactly over the close one, and a hairline along the bottom edge. The
 * constructor styles, places and then binds the children in that order, and resizeEvent re-runs
 * the placement. setupHeader chooses which of back and close is visible and whether the line is.
 * Taps on either button end in the one closeAction callback. applyReadingMode recolours the title,
 * the line and all three icons.
 */
#include "ScreenHeader.h"

#include <QLabel>
#include <QPointer>
#include <cmath>

#include "Components/Others/RoundedView.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/EscapeKey.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"

namespace vireloom {

ScreenHeader::ScreenHeader(QWidget* parent)
    : QWidget(parent),
      backButton_(new SymbolButton(this)),
      closeButton_(new SymbolButton(this)),
      titleLabel_(new QLabel(this)),
      closeWhenLoadingButton_(new SymbolButton(this)),
      lineView_(new RoundedView(this)) {
    setupHeaderViews();
    layoutHeaderViews();
    bindHeaderActions();
}

// Static, so it can be read without an instance; sizeHint reports the same height.
int ScreenHeader::preferredHeight() { return scaledPx(50); }

QSize ScreenHeader::sizeHint() const { return {scaledPx(393), preferredHeight()}; }

void ScreenHeader::setupHeaderViews() {
    backButton_->setSymbol(AppImage::named("ic_chevron_left"), 24);
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    setTextColor(titleLabel_, colorNearBlack());
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setTextFormat(Qt::PlainText);
    closeButton_->setSymbol(AppImage::named("ic_close"), 24);
    closeWhenLoadingButton_->hide();
    nameIconButton(backButton_, "Back");
    nameIconButton(closeButton_, "Close");
    nameIconButton(closeWhenLoadingButton_, "Close");
    // Escape does what these do: the one in front (the busy screen's catcher) wins.
    EscapeKey::markCloseButton(backButton_);
    EscapeKey::markCloseButton(closeButton_);
    EscapeKey::markCloseButton(closeWhenLoadingButton_);
    lineView_->setBackgroundColor(colorLightGray());
}

void ScreenHeader::layoutHeaderViews() {
    const int button = scaledPx(40);
    const int top = scaledPx(5);
    backButton_->setGeometry(scaledPx(16), top, button, button);
    closeButton_->setGeometry(width() - scaledPx(16) - button, top, button, button);
    // Copies the close button's rectangle, so it must follow that button's placement to lie
    // exactly over it.
    closeWhenLoadingButton_->setGeometry(closeButton_->geometry());
    const int inset = scaledPx(56);
    // The 56 × s inset leaves room for a 16 × s margin plus a 40 × s button on each side. At s = 1
    // and a width of 393, the title spans 56 to 337, which is 281 wide. The width is clamped at 0
    // on narrow headers.
    titleLabel_->setGeometry(inset, 0, std::max(0, width() - 2 * inset), height());
    // At least one pixel, so the hairline does not vanish when scaling rounds its height to 0.
    const int line = std::max(1, scaledPx(1));
    lineView_->setGeometry(0, height() - line, width(), line);
}

void ScreenHeader::bindHeaderActions() {
    QPointer<ScreenHeader> self(this);
    // One handler serves both buttons. The QPointer makes a tap that arrives after the header is
    // destroyed do nothing, and an unset closeAction is skipped.
    auto report = [self](const Unit&) {
        if (self && self->closeAction) self->closeAction();
    };
    throttledTaps(tapStream(closeButton_)).subscribe(report).disposed(disposeBag_);
    throttledTaps(tapStream(backButton_)).subscribe(report).disposed(disposeBag_);
}

void ScreenHeader::setupHeader(const QString& title, bool showBack, bool showLine) {
    titleLabel_->setText(title);
    // Back and close are exclusive: showing one hides the other.
    backButton_->setVisible(showBack);
    closeButton_->setVisible(!showBack);
    lineView_->setVisible(showLine);
}

void ScreenHeader::applyReadingMode(const QString& mode) {
    const ReaderTheme* theme = readerThemeOrLog(mode);
    if (!theme) return;
    setTextColor(titleLabel_, theme->text);
    lineView_->setBackgroundColor(theme->hairline);
    for (SymbolButton* button : {backButton_, closeButton_, closeWhenLoadingButton_})
        button->symbolImageView()->setTintColor(theme->icon);
}

void ScreenHeader::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutHeaderViews();
}

}  // namespace vireloom
