#pragma once
#include <QRect>
#include <memory>

#include "Framework/AnimatedValue.h"
#include "Framework/ViewController.h"
#include "Rx/Disposable.h"

class QPushButton;

namespace vireloom {

class PickView;
class TimerPopupDelegate;

// The hours-and-minutes popup that grows out of the time row's button, wholly inside the window.
// Closing it (a tap on the dimmed background) always applies the current choice.
class TimePopup : public ViewController {
    Q_OBJECT
public:
    // Presented with the custom style and a cross-dissolve, not animated, after the presenter set
    // `sourceRect` (the select button in window coordinates) and `delegate`.
    static std::shared_ptr<TimePopup> make();
    TimePopup();

    QPushButton* opaticyButton() const { return opaticyButton_; }
    QWidget* containerView() const { return containerView_; }
    QWidget* frameView() const { return frameView_; }
    PickView* hourPickView() const { return hourPickView_; }
    PickView* minPickView() const { return minPickView_; }
    std::weak_ptr<TimerPopupDelegate> delegate;
    int min = 0;
    int hours = 0;
    QRect sourceRect;

    void closeTimePopup();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void layoutFrame();
    QPushButton* opaticyButton_ = nullptr;
    QWidget* containerView_ = nullptr;
    QWidget* frameView_ = nullptr;
    PickView* hourPickView_ = nullptr;
    PickView* minPickView_ = nullptr;
    AnimatedValue grow_{0};  // 0 collapsed in the top-right corner, 1 filling the container
    AnimatedValue alpha_{0};
    DisposeBag disposeBag_;
};

}  // namespace vireloom
