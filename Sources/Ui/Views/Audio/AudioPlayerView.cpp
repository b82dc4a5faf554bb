/*
 * Builds the seek panel and binds it both ways to AudioPlayerService::shared(): the player's time,
 * duration, playing state and speed flow into the slider, labels, icon and speed title, while the
 * slider, the 5-second buttons and the speed button seek or set speed on the player. Chapter and
 * play/pause taps from either bar reach this view's own callbacks, read at tap time. The slider
 * works in milliseconds, and settingSlider_ marks programmatic changes so they do not come back as
 * seeks. Every subscription is held in disposeBag_ and guarded by a QPointer.
 */
#include "AudioPlayerView.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <cmath>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ReaderTheme.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"
#include "Io/Bundle.h"
#include "Rx/SharedSchedulers.h"
#include "Services/AudioPlayerService.h"
#include "Services/ModelManagerImpl.h"
#include "Views/Audio/AudioControlView.h"
#include "Views/Audio/GenAudioView.h"

namespace vireloom {

namespace {
// The slider counts milliseconds; the panel speaks seconds.
constexpr double kSliderUnit = 1000.0;
QString rgba(const QColor& c) { return QString("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF()); }
}  // namespace

AudioPlayerView::AudioPlayerView(QWidget* parent)
    : QWidget(parent),
      slider_(new QSlider(Qt::Horizontal, this)),
      currentTimeLabel_(new QLabel(this)),
      durationLabel_(new QLabel(this)),
      audioControlView_(new AudioControlView(this)),
      genAudioView_(new GenAudioView(this)),
      speedButton_(new QPushButton(this)),
      speedArr_(AudioPlayerService::offeredSpeeds()) {
    // An empty 0 to 0 range until the player's duration arrives, so the thumb cannot move.
    slider_->setRange(0, 0);
    styleSlider(colorInk(), withAlpha(colorInk(), 0.2), "thumb_slider");
    for (QLabel* label : {currentTimeLabel_, durationLabel_}) {
        label->setFont(appFont(14, FontStyle::Regular));
        setTextColor(label, colorDimGray());
        label->setText("00:00");
    }
    // The control bar starts hidden, and genAudioView_ is laid out in the same rectangle.
    audioControlView_->hide();
    speedButton_->setFont(appFont(16, FontStyle::Regular));
    speedButton_->setText("   1x Speed   ");
    speedButton_->setStyleSheet(QString("QPushButton { background: #EEEEEE; color: #212122; border: 1px solid black; "
                                        "border-radius: %1px; }")
                                    .arg(scaledPx(25)));
    // Replaces the placeholder title only when the player's speed is one of speedArr_; otherwise
    // indexSpeed_ keeps its initial 2.
    syncSpeedTitle();
    bindPlayerRelays();
    bindControls();
}

QSize AudioPlayerView::sizeHint() const {
    // Sums the rows top to bottom: track, gap, time label, 8, the 60-high bar, 20, the speed
    // button, and 16 below.
    return {scaledPx(361), scaledPx(9) + scaledPx(8) + currentTimeLabel_->sizeHint().height() + 8 + 60 + 20 + scaledPx(50) + 16};
}

void AudioPlayerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void AudioPlayerView::layoutViews() {
    const int w = width();
    const int sliderH = std::max(scaledPx(9), 24);  // room for the thumb around the 9-high track
    // Centred on the track's middle line, so it may start above y 0.
    slider_->setGeometry(0, scaledPx(9) / 2 - sliderH / 2, w, sliderH);
    const int labelTop = scaledPx(9) + scaledPx(8);
    const QSize current = currentTimeLabel_->sizeHint();
    currentTimeLabel_->setGeometry(0, labelTop, current.width(), current.height());
    const QSize duration = durationLabel_->sizeHint();
    durationLabel_->setGeometry(w - duration.width(), labelTop, duration.width(), duration.height());
    const int barTop = labelTop + duration.height() + 8;
    audioControlView_->setGeometry(0, barTop, w, 60);
    genAudioView_->setGeometry(audioControlView_->geometry());
    const int speedH = scaledPx(50);
    // The width follows the current title plus 4, which is why the view relays out after every
    // speed change.
    const int speedW = speedButton_->fontMetrics().horizontalAdvance(speedButton_->text()) + 4;
    speedButton_->setGeometry((w - speedW) / 2, barTop + 60 + 20, speedW, speedH);
}

void AudioPlayerView::styleSlider(const QColor& minimum, const QColor& maximum, const QString& thumb) {
    thumbImageName_ = thumb;
    const auto path = Bundle::main().path(thumb.toStdString(), "svg");
    const QString track = QString::number(std::max(2, scaledPx(9) / 2));
    slider_->setStyleSheet(
        QString("QSlider::groove:horizontal { height: %1px; background: %2; border-radius: 2px; }"
                "QSlider::sub-page:horizontal { background: %3; border-radius: 2px; }"
                "QSlider::handle:horizontal { width: 18px; height: 18px; margin: -7px 0; %4 }")
            .arg(track, rgba(maximum), rgba(minimum),
                 path ? QString("image: url(%1);").arg(QString::fromStdString(path->string()))
                      : QString("background: %1; border-radius: 9px;").arg(rgba(minimum))));
}

QString AudioPlayerView::formatPlaybackTime(double seconds) {
    // NaN, infinity and negatives show as 00:00; the cast truncates, so 59.9 s shows 00:59.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    const long t = static_cast<long>(seconds);
    return QString::asprintf("%02ld:%02ld", t / 60, t % 60);
}

QString AudioPlayerView::speedText(float speed) {
    const double tenths = speed * 10.0;
    // Tenths are compared with a tolerance because the float is inexact: 0.75 gives 7.5, which is
    // off by 0.5, so two digits give 0.75, while 1.5 gives 15, which matches, so one digit gives
    // 1.5.
    return std::abs(tenths - std::round(tenths)) < 1e-4 ? QString::number(speed, 'f', 1) : QString::number(speed, 'f', 2);
}

void AudioPlayerView::syncSpeedTitle() {
    const float speed = AudioPlayerService::shared().speedAudio;
    for (std::size_t i = 0; i < speedArr_.size(); ++i) {
        // The comparison is exact, so only a speed equal to an offered entry updates the index and
        // title.
        if (speedArr_[i] == speed) {
            indexSpeed_ = static_cast<int>(i);
            speedButton_->setText("   " + speedText(speed) + "x Speed   ");
            return;
        }
    }
}

double AudioPlayerView::sliderValue() const { return slider_->value() / kSliderUnit; }
double AudioPlayerView::sliderMaximum() const { return slider_->maximum() / kSliderUnit; }

void AudioPlayerView::setSliderValue(double seconds) {
    settingSlider_ = true;
    // setValue emits valueChanged before it returns, so the flag is up while the handler in
    // bindControls runs and no seek follows.
    slider_->setValue(static_cast<int>(std::lround(seconds * kSliderUnit)));
    settingSlider_ = false;
}

void AudioPlayerView::setSliderMaximum(double seconds) {
    settingSlider_ = true;
    // Negative durations clamp to zero; 12.3456 s becomes 12346 ms.
    slider_->setMaximum(static_cast<int>(std::lround(std::max(0.0, seconds) * kSliderUnit)));
    settingSlider_ = false;
}

void AudioPlayerView::bindPlayerRelays() {
    QPointer<AudioPlayerView> self(this);
    auto& player = AudioPlayerService::shared();
    player.currentTime.subscribe([self](double t) {
        if (!self) return;
        self->currentTimeLabel_->setText(formatPlaybackTime(t));
        self->setSliderValue(t);
    }).disposed(disposeBag_);
    player.duration.subscribe([self](double d) {
        if (!self) return;
        self->durationLabel_->setText(formatPlaybackTime(d));
        self->setSliderMaximum(d);
        // The duration label's width may change, for example from 09:59 to 62:05, so the labels
        // are placed again.
        self->layoutViews();
    }).disposed(disposeBag_);
    player.isPlaying.subscribe([self](bool playing) {
        if (self) self->audioControlView_->updatePlayPauseIcon(playing);
    }).disposed(disposeBag_);
    // A speed set from outside (the desktop's lock screen) shows here as a new panel would show it.
    player.speedChanged.subscribe([self](float speed) {
        // Returns early when the title already shows this speed; indexSpeed_ must name an entry of
        // speedArr_ here.
        if (!self || self->speedArr_[static_cast<std::size_t>(self->indexSpeed_)] == speed) return;
        self->syncSpeedTitle();
        self->layoutViews();
    }).disposed(disposeBag_);
}

void AudioPlayerView::bindControls() {
    auto& player = AudioPlayerService::shared();
    // While paused, the slider is placed at the player's stored time at once.
    if (!player.isPlaying.value()) setSliderValue(player.currentTime.value());
    QPointer<AudioPlayerView> self(this);
    // call reads the member at tap time, so callbacks assigned after construction take effect and
    // empty ones are skipped.
    auto call = [self](std::function<void()> AudioPlayerView::*action) {
        return [self, action] {
            if (self && (self->*action)) (self->*action)();
        };
    };
    audioControlView_->backAction = call(&AudioPlayerView::backAction);
    audioControlView_->nextAction = call(&AudioPlayerView::nextAction);
    audioControlView_->playOrPauseAction = call(&AudioPlayerView::playPauseAction);
    // The 5-second seeks act on the player here instead of going up as callbacks.
    audioControlView_->backward5Seconds = [self] {
        if (self) self->seekBackward5Seconds();
    };
    audioControlView_->forward5Seconds = [self] {
        if (self) self->seekForward5Seconds();
    };
    genAudioView_->backAction = call(&AudioPlayerView::backAction);
    genAudioView_->nextAction = call(&AudioPlayerView::nextAction);
    genAudioView_->genAudioAction = call(&AudioPlayerView::genAudioAction);

    // Only the user's moves seek; the player's own position updates do not.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // The value is in milliseconds, so 83500 seeks to 83.5 s.
        if (!settingSlider_) seekToSliderValue(value / kSliderUnit);
    });
    throttledTaps(tapStream(speedButton_))
        .subscribe([self](const Unit&) {
            if (self) self->cycleSpeed();
        })
        .disposed(disposeBag_);
    // Restyles the slider and time labels whenever the reading mode changes.
    observeReadingMode(ModelManagerImpl::shared(), this, [this](const QString& mode) { applyReadingMode(mode); })
        .disposed(disposeBag_);
}

void AudioPlayerView::seekBackward5Seconds() {
    auto& player = AudioPlayerService::shared();
    // Seeks only when an item is loaded; any time within the first 5 s goes to 0.
    if (!player.isLoaded()) return;
    const double t = player.currentTime.value() - 5;
    player.seek(t <= 0 ? 0 : t);
}

void AudioPlayerView::seekForward5Seconds() {
    auto& player = AudioPlayerService::shared();
    if (!player.isLoaded()) return;
    const double now = player.currentTime.value();
    const double length = player.duration.value();
    // Within 5 s of the end the tap is ignored rather than jumping to the end: at 298 s of 300
    // nothing happens, while at 200 it seeks to 205.
    if (length - now < 5) return;
    player.seek(std::min(length, now + 5));
}

void AudioPlayerView::seekToSliderValue(double seconds) {
    auto& player = AudioPlayerService::shared();
    if (!player.isLoaded()) return;
    player.seek(seconds);
}

void AudioPlayerView::cycleSpeed() {
    // Wraps to the first speed after the last; with four speeds, index 3 goes to 0.
    indexSpeed_ = indexSpeed_ + 1 >= static_cast<int>(speedArr_.size()) ? 0 : indexSpeed_ + 1;
    const float speed = speedArr_[indexSpeed_];
    speedButton_->setText("   " + speedText(speed) + "x  Speed   ");
    layoutViews();
    // The index is updated before the player is told, so the speedChanged that may follow finds it
    // matching and returns early.
    AudioPlayerService::shared().setSpeed(speed);
}

void AudioPlayerView::applyReadingMode(const QString& mode) {
    const ReaderTheme* theme = readerThemeNamed(mode);
    // An unknown mode name leaves the current styling as it is.
    if (!theme) return;
    styleSlider(theme->playerFill, theme->playerTrack, theme->playerThumb);
    setTextColor(currentTimeLabel_, theme->secondaryText);
    setTextColor(durationLabel_, theme->secondaryText);
}

}  // namespace vireloom
