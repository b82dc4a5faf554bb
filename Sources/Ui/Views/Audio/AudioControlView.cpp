/*
 * Builds the five-button control bar and turns each button's tap stream into a call of the
 * matching public std::function member, with the two 5-second seeks throttled. The subscriptions
 * live in disposeBag_, so they end with the view. layoutViews pins the play/pause circle to the
 * centre, the chapter buttons to the edges, and the seek buttons 41 scaled pixels outside the
 * circle.
 */
#include "AudioControlView.h"

#include <QPointer>
#include <cmath>

#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"

namespace vireloom {

AudioControlView::AudioControlView(QWidget* parent)
    : QWidget(parent),
      backButton_(new SymbolButton(this)),
      frameBtnView_(new RoundedView(this)),
      playPauseButton_(new SymbolButton(frameBtnView_)),
      nextButton_(new SymbolButton(this)),
      back5sButton_(new SymbolButton(this)),
      next5sButton_(new SymbolButton(this)) {
    frameBtnView_->setBackgroundColor(colorNearBlack());
    setCornerRadius(frameBtnView_, 30);
    updatePlayPauseIcon(false);
    backButton_->setSymbol(AppImage::named("ic_back"), scaledPx(35));
    nextButton_->setSymbol(AppImage::named("ic_next"), scaledPx(35));
    back5sButton_->setSymbol(AppImage::named("ic_5s_back"), scaledPx(35));
    next5sButton_->setSymbol(AppImage::named("ic_5s_next"), scaledPx(35));
    nameIconButton(backButton_, "Previous chapter");
    nameIconButton(nextButton_, "Next chapter");
    nameIconButton(back5sButton_, "Back 5 seconds");
    nameIconButton(next5sButton_, "Forward 5 seconds");

    QPointer<AudioControlView> self(this);
    // forward takes a pointer to a callback member, so the callback is read at tap time: one
    // assigned after construction still runs, an empty one is skipped, and the QPointer guard
    // ignores taps once the view is gone.
    auto forward = [self](std::function<void()> AudioControlView::*action) {
        return [self, action](const Unit&) {
            if (self && (self->*action)) (self->*action)();
        };
    };
    tapStream(playPauseButton_).subscribe(forward(&AudioControlView::playOrPauseAction)).disposed(disposeBag_);
    tapStream(backButton_).subscribe(forward(&AudioControlView::backAction)).disposed(disposeBag_);
    tapStream(nextButton_).subscribe(forward(&AudioControlView::nextAction)).disposed(disposeBag_);
    throttledTaps(tapStream(back5sButton_)).subscribe(forward(&AudioControlView::backward5Seconds)).disposed(disposeBag_);
    throttledTaps(tapStream(next5sButton_)).subscribe(forward(&AudioControlView::forward5Seconds)).disposed(disposeBag_);
}

void AudioControlView::updatePlayPauseIcon(bool playing) {
    playPauseImageName_ = playing ? "ic_pause" : "ic_play";
    playPauseButton_->setSymbol(AppImage::named(playPauseImageName_), 24);
    nameIconButton(playPauseButton_, playing ? "Pause" : "Play");
}

QSize AudioControlView::sizeHint() const { return {scaledPx(361), 60}; }

void AudioControlView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void AudioControlView::layoutViews() {
    const int w = width();
    // The circle is a fixed, unscaled 60 by 60; the side buttons are centred on its middle line at
    // y 30.
    frameBtnView_->setGeometry((w - 60) / 2, 0, 60, 60);
    playPauseButton_->setGeometry(12, 12, 35, 35);
    const int b = scaledPx(35);
    const int y = 30 - b / 2;
    backButton_->setGeometry(0, y, b, b);
    nextButton_->setGeometry(w - b, y, b, b);
    // Example with scaledPx(35) = 35 and scaledPx(41) = 41: a 361-wide bar puts the circle at x
    // 150, so back5s sits at 150 - 41 - 35 = 74 and next5s at 150 + 60 + 41 = 251.
    back5sButton_->setGeometry(frameBtnView_->x() - scaledPx(41) - b, y, b, b);
    next5sButton_->setGeometry(frameBtnView_->x() + 60 + scaledPx(41), y, b, b);
}

}  // namespace vireloom
