#pragma once
#include <QWidget>

class QLabel;

namespace vireloom {

class ImageView;
class ReaderSlider;
class RoundedView;

// The display settings' brightness block: a slider from 0 to 1 between a small and a big sun.
class BrightnessSliderView : public QWidget {
    Q_OBJECT
public:
    explicit BrightnessSliderView(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    ImageView* darkSizeImage() const { return darkSizeImage_; }
    ImageView* lightSizeImage() const { return lightSizeImage_; }
    ReaderSlider* brightnessSlider() const { return brightnessSlider_; }

    void applyReadingMode(const QString& mode);

private:
    QLabel* titleLabel_;
    ImageView* darkSizeImage_;
    ImageView* lightSizeImage_;
    ReaderSlider* brightnessSlider_;
    RoundedView* lineView_;
};

}  // namespace vireloom
