/*
 * Declares the noise preview popup. Its owner sets selectAction and hidePopupAction, then calls
 * configureNoisePopup before showing it. The public noiseModel and isSelectMode drive what confirm
 * and background taps report.
 */
#pragma once
#include <QWidget>
#include <functional>
#include <optional>

#include "Models/NoiseModel.h"
#include "Rx/Disposable.h"

class QLabel;
class QPushButton;
class QSlider;

namespace vireloom {

class ImageView;
class MainButton;
class RoundedView;

// The preview card of one noise: its icon and name, a volume slider and "Select" (a new sound) or
// "Ok" (a chosen one), over a dimmed screen.
class SelectNoisePopup : public QWidget {
    Q_OBJECT
public:
    explicit SelectNoisePopup(QWidget* parent = nullptr);

    QPushButton* opacityButton() const { return opacityButton_; }
    RoundedView* frameView() const { return frameView_; }
    ImageView* iconNoiseImageView() const { return iconNoiseImageView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QSlider* volumeSlider() const { return volumeSlider_; }
    MainButton* selectButton() const { return selectButton_; }

    // Empty until configureNoisePopup. While empty, confirm does nothing and a background tap
    // reports nullopt.
    std::optional<NoiseModel> noiseModel;
    bool isSelectMode = true;
    // Called only in select mode, with the model carrying the slider's volume.
    std::function<void(const NoiseModel&)> selectAction;
    // Gets nullopt when a select-mode popup is dismissed from the backdrop. Otherwise it gets the
    // model with the slider volume.
    std::function<void(const std::optional<NoiseModel>&)> hidePopupAction;

    void configureNoisePopup(const NoiseModel& noise, bool selectMode);
    // The slider, 0 to 1.
    float volume() const;
    void setVolume(float volume);
    void tapNoisePopupBackground();
    void confirmNoisePopup();
    void changeNoiseVolume();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<NoiseModel> withSliderVolume() const;
    QPushButton* opacityButton_;
    RoundedView* frameView_;
    RoundedView* mainView_;
    ImageView* iconNoiseImageView_;
    QLabel* titleLabel_;
    ImageView* iconVolumeImage_;
    QSlider* volumeSlider_;
    MainButton* selectButton_;
    // Set only around the slider write in configureNoisePopup.
    bool settingSlider_ = false;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
