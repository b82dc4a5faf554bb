#include "SetupSoundViewController.h"

#include <QPushButton>

#include "AppValues.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Popup/NotificationPopup.h"
#include "Extensions/AppFonts.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/TapStream.h"
#include "Services/CountdownManager.h"
#include "Services/ModelManagerImpl.h"
#include "Services/MultiAudioService.h"
#include "Views/Audio/ClockView.h"
#include "Views/Audio/SelectNoiseView.h"
#include "Views/Audio/SelectTimeView.h"
#include "Views/Audio/SelectedSoundViewController.h"
#include "Views/Audio/TimePopup.h"

namespace vireloom {

std::shared_ptr<SetupSoundViewController> SetupSoundViewController::make() {
    auto screen = std::make_shared<SetupSoundViewController>();
    screen->setModalPresentationStyle(ModalPresentationStyle::fullScreen);
    return screen;
}

void SetupSoundViewController::setupViews() {
    BaseViewController::setupViews();
    QWidget* root = view();
    ScreenHeader* header = screenHeader();
    header->setParent(root);
    header->setupHeader("Music", true, false);
    header->show();
    clockView_ = new ClockView(root);
    selectTimeView_ = new SelectTimeView(root);
    setCornerRadius(selectTimeView_, 32);
    selectNoiseView_ = new SelectNoiseView(root);
    startStopBtn_ = new QPushButton(root);
    startStopBtn_->setFont(appFont(18, FontStyle::Bold));
    setRunningLook(CountdownManager::shared().isCounting());
    placePopups();
}

void SetupSoundViewController::viewDidLayoutSubviews() {
    QWidget* root = view();
    const int w = root->width();
    // A long screen's larger clock and gaps where they leave Start the room the compact ones leave on the
    // shortest phone; a long screen shorter than a phone's (a laptop's window) takes the compact ones, so the
    // white noise card never meets Start.
    const int start = root->height() - 7 - 60;
    const auto contentBottom = [&](bool tallLayout) {
        return 56 + (tallLayout ? 27 + 205 + 47 : 17 + 180 + 20) + 64 + 20 + selectNoiseView_->preferredHeight();
    };
    const bool tall = AppValues::isLongScreen() && contentBottom(true) + 16 <= start;
    screenHeader()->setGeometry(0, 0, w, 56);
    const int clock = tall ? 205 : 180;
    clockView_->setGeometry((w - clock) / 2, 56 + (tall ? 27 : 17), clock, clock);
    selectTimeView_->setGeometry(16, clockView_->geometry().bottom() + 1 + (tall ? 47 : 20), w - 32, 64);
    selectNoiseView_->setGeometry(16, selectTimeView_->geometry().bottom() + 1 + 20, w - 32,
                                  selectNoiseView_->preferredHeight());
    startStopBtn_->setGeometry((w - 204) / 2, start, 204, 60);
}

void SetupSoundViewController::setRunningLook(bool running) {
    startStopBtn_->setText(running ? "Stop" : "Start");
    startStopBtn_->setStyleSheet(QString("QPushButton { background: %1; color: #FDFDFB; border: none; border-radius: 30px; }")
                                     .arg(running ? "#F37580" : "#212122"));
}

void SetupSoundViewController::setupRx() {
    BaseViewController::setupRx();
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<SetupSoundViewController>(weak.lock()); };
    screenHeader()->closeAction = [self] {
        if (auto s = self()) s->dismiss(true);
    };
    selectTimeView_->onTapSelectButton = [self] {
        if (auto s = self()) s->openTimePopup();
    };
    selectNoiseView_->openListNoise = [self] {
        if (auto s = self()) s->openNoiseList();
    };
    clockView_->finishCountingAction = [self] {
        if (auto s = self()) s->applySoundAction(finish);
    };
    notiPopup()->hidePopupAction = [self] {
        if (auto s = self()) s->notiPopup()->hide();
    };
    notiPopup()->acceptAction = [self] {
        auto s = self();
        if (!s) return;
        s->notiPopup()->hide();
        dispatchNotificationPopupAccept({}, {}, {}, {}, {}, [s] { s->openTimePopup(); }, [s] { s->openNoiseList(); });
    };
    throttledTaps(tapStream(startStopBtn_))
        .subscribe([self](const Unit&) {
            if (auto s = self()) s->toggleSoundSession();
        })
        .disposed(disposeBag_);
}

void SetupSoundViewController::toggleSoundSession() {
    auto& countdown = CountdownManager::shared();
    if (countdown.isCounting()) applySoundAction(stop);
    else if (countdown.remainingTime == 0) applySoundAction(start);
    else applySoundAction(resume);
}

void SetupSoundViewController::applySoundAction(int action) {
    const auto noises = ModelManagerImpl::shared().whiteNoiseArrayPublisher.value();
    auto& countdown = CountdownManager::shared();
    auto& mixer = MultiAudioService::shared();
    if (action == start) {
        if (timer == 0) {
            showNotificationPopup(NotificationPopupType::timeRequired);
            return;
        }
        countdown.totalTime = timer;
        countdown.remainingTime = timer;
        countdown.invalidateTimer();
        countdown.startCountdown();
        mixer.playNoises(noises, true);
        setRunningLook(true);
    } else if (action == resume) {
        if (noises.empty()) {
            showNotificationPopup(NotificationPopupType::soundRequired);
            return;
        }
        mixer.playNoises(noises, true);
        if (countdown.remainingTime > 0 && !countdown.isCounting()) countdown.startCountdown();
        setRunningLook(true);
    } else {
        countdown.invalidateTimer();
        mixer.stopAllNoises();
        setRunningLook(false);
    }
}

void SetupSoundViewController::openTimePopup() {
    auto popup = TimePopup::make();
    QPushButton* button = selectTimeView_->selectButton();
    popup->sourceRect = QRect(button->mapTo(button->window(), QPoint(0, 0)), button->size());
    popup->delegate = std::static_pointer_cast<SetupSoundViewController>(shared_from_this());
    present(popup, false);
}

void SetupSoundViewController::openNoiseList() {
    auto screen = std::make_shared<SelectedSoundViewController>();
    screen->seletedNoiseArray = ModelManagerImpl::shared().whiteNoiseArrayPublisher.value();
    screen->setModalInPresentation(true);
    applySoundAction(stop);
    present(screen, true);
}

void SetupSoundViewController::didChooseTime(double seconds) {
    clockView_->setProgressStrokeEnd(1);
    clockView_->updateClock(seconds, seconds);
    CountdownManager::shared().setCountdownTime(seconds);
    timer = seconds;
    applySoundAction(finish);
    selectTimeView_->setTimeTitle(timer);
}

}  // namespace vireloom
