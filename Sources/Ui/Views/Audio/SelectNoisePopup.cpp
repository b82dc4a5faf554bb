/*
 * A modal preview card for one noise, drawn over a full-size dark button that catches taps outside
 * the card. configureNoisePopup fills the card from a NoiseModel and sets the slider without
 * calling changeNoiseVolume. When the user moves the slider, the new volume goes straight to that
 * sound's player in MultiAudioService. Taps on the backdrop or the main button hand the model,
 * with the slider's volume, to selectAction or hidePopupAction. All geometry is computed by hand
 * in resizeEvent, which configureNoisePopup also calls because the title's size changes.
 */
#include "SelectNoisePopup.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <cmath>

#include "Audio/LoopingSound.h"
#include "Components/Others/ImageView.h"
#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Popup/PopupLayout.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"
#include "Services/MultiAudioService.h"

namespace vireloom {

namespace {
// Slider resolution: a volume from 0 to 1 maps to an integer from 0 to 1000, so 0.35 is stored as
// 350.
constexpr int kSliderSteps = 1000;
}  // namespace

SelectNoisePopup::SelectNoisePopup(QWidget* parent)
    : QWidget(parent),
      opacityButton_(new QPushButton(this)),
      frameView_(new RoundedView(this)),
      mainView_(new RoundedView(frameView_)),
      iconNoiseImageView_(new ImageView(mainView_)),
      titleLabel_(new QLabel(mainView_)),
      iconVolumeImage_(new ImageView(mainView_)),
      volumeSlider_(new QSlider(Qt::Horizontal, mainView_)),
      selectButton_(new MainButton(frameView_)) {
    // The backdrop button gets the popup's whole rect in resizeEvent, so any tap outside the card
    // reaches tapNoisePopupBackground.
    opacityButton_->setStyleSheet("QPushButton { background: rgba(0, 0, 0, 0.8); border: none; }");
    markDimmedLayer(this, opacityButton_);
    frameView_->setBackgroundColor(colorCream());
    setCornerRadius(frameView_, scaled(25));
    mainView_->setBorder(1, colorNearBlack());
    setCornerRadius(mainView_, 22);
    iconNoiseImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    titleLabel_->setFont(appFont(18, FontStyle::Bold));
    titleLabel_->setTextFormat(Qt::PlainText);
    setTextColor(titleLabel_, colorDimGray());
    iconVolumeImage_->setImageNamed("ic_volume");
    volumeSlider_->setRange(0, kSliderSteps);
    volumeSlider_->setStyleSheet(
        "QSlider::groove:horizontal { height: 4px; background: #8E8E93; border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: #212122; border-radius: 2px; }"
        "QSlider::handle:horizontal { width: 22px; height: 22px; margin: -9px 0; background: white; "
        "border: 1px solid #C8C8C8; border-radius: 11px; }");

    // The tap subscriptions check this pointer, so a tap that arrives after the widget is gone
    // does nothing.
    QPointer<SelectNoisePopup> self(this);
    // settingSlider_ is true only while configureNoisePopup writes the stored volume, so only the
    // user's moves reach the live player.
    connect(volumeSlider_, &QSlider::valueChanged, this, [this] {
        if (!settingSlider_) changeNoiseVolume();
    });
    throttledTaps(tapStream(opacityButton_))
        .subscribe([self](const Unit&) {
            if (self) self->tapNoisePopupBackground();
        })
        .disposed(disposeBag_);
    throttledTaps(tapStream(selectButton_))
        .subscribe([self](const Unit&) {
            if (self) self->confirmNoisePopup();
        })
        .disposed(disposeBag_);
}

// Converts the integer position back to 0 to 1, so 350 gives 0.35.
float SelectNoisePopup::volume() const { return static_cast<float>(volumeSlider_->value()) / kSliderSteps; }

void SelectNoisePopup::setVolume(float volume) {
    // Rounds to the nearest step, so 0.3456 becomes 346. QSlider clamps to its range, so 1.2
    // becomes 1000.
    volumeSlider_->setValue(static_cast<int>(std::lround(volume * kSliderSteps)));
}

// Stores the model and mode before anything else, because confirm and background taps read them.
// The slider write is bracketed by settingSlider_. The manual layout reruns at the end, since the
// new title changes the label's size hint.
void SelectNoisePopup::configureNoisePopup(const NoiseModel& noise, bool selectMode) {
    isSelectMode = selectMode;
    noiseModel = noise;
    iconNoiseImageView_->setImageNamed(QString::fromStdString(noise.icon));
    titleLabel_->setText(QString::fromStdString(noise.nameNoise));
    selectButton_->setCenterText(selectMode ? "Select" : "Ok", colorOffWhite(), colorNearBlack(), 18);
    settingSlider_ = true;
    setVolume(noise.volume);
    settingSlider_ = false;
    resizeEvent(nullptr);
}

void SelectNoisePopup::changeNoiseVolume() {
    // Before configure there is no model, so nothing happens. If no player is registered under the
    // sound's audio key, the move only changes the value read on confirm.
    if (!noiseModel) return;
    auto& players = MultiAudioService::shared().players;
    if (auto it = players.find(noiseModel->audio); it != players.end()) it->second->setVolume(volume());
}

// Returns a copy of the stored model carrying the slider's current volume, or nullopt before
// configureNoisePopup.
std::optional<NoiseModel> SelectNoisePopup::withSliderVolume() const {
    if (!noiseModel) return std::nullopt;
    NoiseModel noise = *noiseModel;
    noise.volume = volume();
    return noise;
}

// Select mode reports the copy through selectAction. Ok mode hands the same copy to
// hidePopupAction. Without a model, nothing is called.
void SelectNoisePopup::confirmNoisePopup() {
    auto noise = withSliderVolume();
    if (!noise) return;
    if (isSelectMode) {
        if (selectAction) selectAction(*noise);
    } else if (hidePopupAction) {
        hidePopupAction(noise);
    }
}

void SelectNoisePopup::tapNoisePopupBackground() {
    if (!hidePopupAction) return;
    // A backdrop tap in select mode closes with nullopt, so the sound is not added. In Ok mode it
    // keeps the slider volume, like a confirm.
    hidePopupAction(isSelectMode ? std::nullopt : withSliderVolume());
}

// Also called with nullptr from configureNoisePopup, which skips the base handler. Example at
// width 375: frameW 313, mainW 289, icon x (289-60)/2 = 114, and the frame's x of 31 centres it
// ((375-313)/2).
void SelectNoisePopup::resizeEvent(QResizeEvent* event) {
    if (event) QWidget::resizeEvent(event);
    opacityButton_->setGeometry(rect());
    const int frameW = width() - 62;
    const int mainW = frameW - 24;
    iconNoiseImageView_->setGeometry((mainW - 60) / 2, 16, 60, 60);
    const QSize title = titleLabel_->sizeHint();
    titleLabel_->setGeometry((mainW - title.width()) / 2, 16 + 60 + 12, title.width(), title.height());
    // QRect::bottom() is top+height-1, so the +1 gives the label's real lower edge, and the slider
    // row starts 20 below it.
    const int volumeY = titleLabel_->geometry().bottom() + 1 + 20;
    iconVolumeImage_->setGeometry(16, volumeY, 24, 24);
    // The slider starts after the 16 margin, the 24 icon and an 8 gap, and keeps 16 free on the
    // right.
    volumeSlider_->setGeometry(16 + 24 + 8, volumeY, mainW - 16 - 24 - 8 - 16, 24);
    const int mainH = volumeY + 24 + 16;
    mainView_->setGeometry(12, 12, mainW, mainH);
    selectButton_->setGeometry(12, 12 + mainH + 20, frameW - 24, 60);
    // The frame height is the 12 inset, the main card, a 20 gap, the 60-high button and 20 of
    // bottom padding. The frame is centred vertically.
    const int frameH = 12 + mainH + 20 + 60 + 20;
    frameView_->setGeometry(31, (height() - frameH) / 2, frameW, frameH);
}

}  // namespace vireloom
