/*
 * Builds a fixed-size dark pill holding a read icon and a listen icon with a round marker behind
 * them. The marker's right edge is pinned to a centred spacer, and the constraint's constant, 0 or
 * scaled(62), decides which icon the marker sits under. Each throttled tap, and each setMode call,
 * slides the marker and reports through changeMode. moveSelectionToListen jumps without animating
 * or reporting.
 */
#include "ToggleModeView.h"

#include <QPointer>
#include <cmath>

#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"

namespace vireloom {

namespace {
// The slide's length in seconds, used only for animated moves.
constexpr double kMoveSeconds = 0.3;
}  // namespace

ToggleModeView::ToggleModeView(QWidget* parent)
    : QWidget(parent),
      frameView_(new RoundedView(this)),
      selectView_(new RoundedView(frameView_)),
      spacingView_(new QWidget(frameView_)),
      readIconBtn_(new SymbolButton(frameView_)),
      listenIconBtn_(new SymbolButton(frameView_)) {
    frameView_->setBackgroundColor(colorInk());
    setCornerRadius(frameView_, scaled(25));
    selectView_->setBackgroundColor(colorOffWhite());
    setCornerRadius(selectView_, scaled(21));
    readIconBtn_->setSymbol(AppImage::named("ic_read"), scaledPx(35));
    listenIconBtn_->setSymbol(AppImage::named("ic_listen"), scaledPx(35));
    nameIconButton(readIconBtn_, "Read");
    nameIconButton(listenIconBtn_, "Listen");

    Anchors(frameView_).edges(this);
    // The fixed size matches sizeHint, so both must change together.
    setFixedSize(scaledPx(112), scaledPx(50));
    Anchors(spacingView_).width(20);
    Anchors(spacingView_).top(topOf(frameView_));
    Anchors(spacingView_).bottom(bottomOf(frameView_));
    Anchors(spacingView_).centerX(centerXOf(frameView_));
    Anchors(selectView_).centerY(centerYOf(frameView_));
    Anchors(selectView_).size(scaled(42), scaled(42));
    // At a scale factor of 1, the spacer spans 46 to 66, so the marker spans 4 to 46, centred at
    // 25 under the read icon (7.5 to 42.5). At +62 it spans 66 to 108, centred at 87 under the
    // listen icon (69.5 to 104.5).
    markerConstraint_ = Anchors(selectView_).right(leftOf(spacingView_));
    Anchors(readIconBtn_).centerY(centerYOf(frameView_));
    Anchors(readIconBtn_).size(scaled(35), scaled(35));
    Anchors(readIconBtn_).right(leftOf(spacingView_), -3.5);
    Anchors(listenIconBtn_).centerY(centerYOf(frameView_));
    Anchors(listenIconBtn_).size(scaled(35), scaled(35));
    Anchors(listenIconBtn_).left(rightOf(spacingView_), 3.5);
    // Both icons lie above the marker.
    readIconBtn_->raise();
    listenIconBtn_->raise();

    QPointer<ToggleModeView> self(this);
    throttledTaps(tapStream(readIconBtn_))
        .subscribe([self](const Unit&) {
            if (!self) return;
            self->moveMarker(true, true);
            self->report(true);
        })
        .disposed(disposeBag_);
    throttledTaps(tapStream(listenIconBtn_))
        .subscribe([self](const Unit&) {
            if (!self) return;
            self->moveMarker(false, true);
            self->report(false);
        })
        .disposed(disposeBag_);
}

void ToggleModeView::setMode(bool read) {
    moveMarker(read, true);
    report(read);
}

void ToggleModeView::moveSelectionToListen() { moveMarker(false, false); }

// This checks the target, not the animation's position, so it is already true partway through a
// slide.
bool ToggleModeView::markerOnRead() const { return markerTarget_ == 0; }

void ToggleModeView::moveMarker(bool read, bool animated) {
    markerTarget_ = read ? 0 : scaled(62);
    if (animated)
        markerConstraint_->animateConstant(markerTarget_, kMoveSeconds);
    else
        markerConstraint_->setConstant(markerTarget_);
}

void ToggleModeView::report(bool read) {
    if (changeMode) changeMode(read);
}

QSize ToggleModeView::sizeHint() const { return {scaledPx(112), scaledPx(50)}; }

}  // namespace vireloom
