#pragma once
#include <QWidget>
#include <functional>
#include <vector>

#include "Rx/Disposable.h"

class QLabel;
class QPushButton;
class QSlider;

namespace vireloom {

class AudioControlView;
class GenAudioView;

// The lower part of the listen view: a seek slider with the elapsed time and duration, the control
// bar or the generate bar in one place, and the speed button. Seeking and speed go straight to the
// shared chapter player; chapter changes, play/pause and generating go up as callbacks.
class AudioPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit AudioPlayerView(QWidget* parent = nullptr);

    QSlider* slider() const { return slider_; }
    QLabel* currentTimeLabel() const { return currentTimeLabel_; }
    QLabel* durationLabel() const { return durationLabel_; }
    AudioControlView* audioControlView() const { return audioControlView_; }
    GenAudioView* genAudioView() const { return genAudioView_; }
    QPushButton* speedButton() const { return speedButton_; }
    const std::vector<float>& speedArr() const { return speedArr_; }
    int indexSpeed() const { return indexSpeed_; }

    std::function<void()> backAction;
    std::function<void()> nextAction;
    std::function<void()> genAudioAction;
    std::function<void()> playPauseAction;

    // The slider in seconds.
    double sliderValue() const;
    double sliderMaximum() const;
    QString thumbImageName() const { return thumbImageName_; }

    void seekBackward5Seconds();
    void seekForward5Seconds();
    void seekToSliderValue(double seconds);
    void cycleSpeed();
    void applyReadingMode(const QString& mode);

    // "%02d:%02d" of whole minutes and seconds (3725 s gives 62:05).
    static QString formatPlaybackTime(double seconds);
    // 0.5, 0.75, 1.0, 1.5: at least one digit after the point.
    static QString speedText(float speed);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    void syncSpeedTitle();
    void bindPlayerRelays();
    void bindControls();
    void setSliderValue(double seconds);
    void setSliderMaximum(double seconds);
    void styleSlider(const QColor& minimum, const QColor& maximum, const QString& thumb);

    QSlider* slider_;
    QLabel* currentTimeLabel_;
    QLabel* durationLabel_;
    AudioControlView* audioControlView_;
    GenAudioView* genAudioView_;
    QPushButton* speedButton_;
    std::vector<float> speedArr_;
    int indexSpeed_ = 2;
    QString thumbImageName_;
    bool settingSlider_ = false;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
