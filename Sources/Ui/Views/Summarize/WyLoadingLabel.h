#pragma once
#include <QLabel>

#include "Rx/Disposable.h"

namespace vireloom {

// A label whose text is a fixed part followed by an animated part that grows one character per
// tick (and, in reverse mode, shrinks again), such as "Processing" with dots. Ticks run on the main
// scheduler every `timerInterval` seconds.
class WyLoadingLabel : public QLabel {
    Q_OBJECT
public:
    enum class StringType { fullString, staticString, animateString };
    enum class AnimationType { defaults, reverse };

    WyLoadingLabel(const QString& staticText, const QString& animateText, QWidget* parent = nullptr);
    explicit WyLoadingLabel(QWidget* parent = nullptr);
    ~WyLoadingLabel() override;

    double timerInterval() const { return timerInterval_; }
    void setTimerInterval(double seconds) { timerInterval_ = seconds; }
    bool repeats() const { return repeats_; }
    void setRepeats(bool repeats) { repeats_ = repeats; }
    bool autoAnimated() const { return autoAnimated_; }
    void setAutoAnimated(bool on) { autoAnimated_ = on; }
    QString staticText() const { return staticText_; }
    // Refreshes the shown text.
    void setStaticText(const QString& text);
    QString animateText() const { return animateText_; }
    // Refreshes the shown text and restarts the animation.
    void setAnimateText(const QString& text);
    StringType stringType() const { return stringType_; }
    void setStringType(StringType type) { stringType_ = type; }
    AnimationType animationType() const { return animationType_; }
    void setAnimationType(AnimationType type) { animationType_ = type; }
    double textSize() const { return textSize_; }
    // Gives the current font this pixel size, without the screen scaling.
    void setTextSize(double size);
    bool isReversing() const { return isReversing_; }
    bool isAnimating() const { return animating_; }

    void startAnimating();
    void stopAnimating();
    void updateDisplayedText();
    // For labels built from a stored description: the set-up, then the animation when `autoAnimated`.
    void awakeFromNib();

private:
    void setupLoadingLabel();
    void scheduleTick();
    void animateNextStep();
    void invalidateTimer();

    double timerInterval_ = 0.8;
    bool repeats_ = true;
    bool autoAnimated_ = false;
    QString staticText_;
    QString animateText_;
    StringType stringType_ = StringType::fullString;
    AnimationType animationType_ = AnimationType::defaults;
    double textSize_ = 20;
    Disposable timer_;
    bool animating_ = false;
    bool isReversing_ = false;
};

}  // namespace vireloom
