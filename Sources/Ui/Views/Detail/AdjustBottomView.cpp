/*
 * Builds the bar from two round, outlined icon buttons and the mode toggle, all pinned to the top
 * with anchors. It turns taps and the toggle's changes into the three callbacks. applyReadingMode
 * recolours every part from the reader theme that the mode names.
 */
#include "AdjustBottomView.h"

#include <QPointer>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"
#include "Views/Detail/ToggleModeView.h"

namespace vireloom {

namespace {
// A 50 × 50 round button: the outlined background holds the icon button over its whole area.
SymbolButton* makeRoundButton(RoundedView* frame, const QString& icon) {
    auto* button = new SymbolButton(frame);
    button->setSymbol(AppImage::named(icon), 24);
    // A radius of 25 makes the frame a circle once the caller sizes it to 50 × 50.
    setCornerRadius(frame, 25);
    frame->setBorder(1, colorNearBlack());
    Anchors(button).edges(frame);
    return button;
}
}  // namespace

// Fields are set up in their declared order, frames before buttons, so each makeRoundButton
// receives a frame that already exists.
AdjustBottomView::AdjustBottomView(QWidget* parent)
    : QWidget(parent),
      menuFrame_(new RoundedView(this)),
      modeTextFrame_(new RoundedView(this)),
      menuBtn_(makeRoundButton(menuFrame_, "menu_ic")),
      modeTextBtn_(makeRoundButton(modeTextFrame_, "font_text_ic")),
      toggleModeView_(new ToggleModeView(this)) {
      nameIconButton(menuBtn_, "Chapters");
      nameIconButton(modeTextBtn_, "Display settings");
    modeTextFrame_->setBackgroundColor(colorLightGray());

    Anchors(toggleModeView_).top(topOf(this), 16);
    Anchors(toggleModeView_).left(leftOf(this), 35);
    Anchors(menuFrame_).top(topOf(this), 16);
    Anchors(menuFrame_).size(50, 50);
    Anchors(menuFrame_).right(rightOf(this), -16);
    Anchors(modeTextFrame_).top(topOf(this), 16);
    Anchors(modeTextFrame_).size(50, 50);
    // The display settings button sits 15 to the left of the chapter button, which is itself 16 in
    // from the right edge.
    Anchors(modeTextFrame_).right(leftOf(menuFrame_), -15);

    // Each callback holds a guarded pointer and checks both it and the callback first. A tap after
    // the view is gone, or before a callback is set, does nothing.
    QPointer<AdjustBottomView> self(this);
    toggleModeView_->changeMode = [self](bool read) {
        if (self && self->changeMode) self->changeMode(read);
    };
    throttledTaps(tapStream(menuBtn_))
        .subscribe([self](const Unit&) {
            if (self && self->openMenuChapter) self->openMenuChapter();
        })
        .disposed(disposeBag_);
    throttledTaps(tapStream(modeTextBtn_))
        .subscribe([self](const Unit&) {
            if (self && self->openSetFontText) self->openSetFontText();
        })
        .disposed(disposeBag_);
}

void AdjustBottomView::setModeTextButtonVisible(bool visible) { modeTextFrame_->setVisible(visible); }

void AdjustBottomView::applyReadingMode(const QString& mode) {
    const ReaderTheme* theme = readerThemeOrLog(mode);
    // A mode with no theme leaves every colour as it was.
    if (!theme) return;
    for (RoundedView* frame : {menuFrame_, modeTextFrame_}) {
        frame->setBackgroundColor(theme->toolButton);
        frame->setBorder(1, theme->text);
    }
    for (SymbolButton* button : {menuBtn_, modeTextBtn_}) button->symbolImageView()->setTintColor(theme->icon);
    toggleModeView_->selectView()->setBackgroundColor(theme->toolMarker);
    toggleModeView_->frameView()->setBackgroundColor(theme->fill);
}

}  // namespace vireloom
