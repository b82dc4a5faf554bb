#pragma once
#include <QPointer>
#include <memory>

#include "Bases/BaseViewController.h"
#include "Framework/LayoutConstraint.h"
#include "Views/Audio/TimerPopupDelegate.h"

class QPushButton;

namespace vireloom {

class ClockView;
class SelectNoiseView;
class SelectTimeView;

// The music screen: the sleep timer's ring and time row, the chosen noises and Start/Stop. The
// countdown and the mixer are shared, so a running session outlives the screen.
class SetupSoundViewController : public BaseViewController, public TimerPopupDelegate {
    Q_OBJECT
public:
    static std::shared_ptr<SetupSoundViewController> make();
    SetupSoundViewController() = default;

    enum Action { start = 0, stop = 1, resume = 2, finish = 3 };

    ClockView* clockView() const { return clockView_; }
    SelectTimeView* selectTimeView() const { return selectTimeView_; }
    SelectNoiseView* selectNoiseView() const { return selectNoiseView_; }
    QPushButton* startStopBtn() const { return startStopBtn_; }
    double timer = 0;

    void toggleSoundSession();
    void applySoundAction(int action);
    void openTimePopup();
    void openNoiseList();
    void didChooseTime(double seconds) override;

protected:
    void setupViews() override;
    void setupRx() override;
    void viewDidLayoutSubviews() override;
    double shortestWindowHeight() const override;

private:
    void setRunningLook(bool running);
    void placeViews();
    // Where the white noise card ends in the long screen's layout or the compact one.
    int contentBottom(bool tallLayout) const;
    ConstraintPtr clockTop_, clockWidth_, clockHeight_, timeTop_, noiseHeight_;
    ClockView* clockView_ = nullptr;
    SelectTimeView* selectTimeView_ = nullptr;
    SelectNoiseView* selectNoiseView_ = nullptr;
    QPushButton* startStopBtn_ = nullptr;
};

}  // namespace vireloom
