/*
 * The Music screen stacks a clock, the Time row and the chosen-noise card, with a Start/Stop
 * button pinned near the bottom. placeViews anchors them and keeps the constraints that
 * viewDidLayoutSubviews retunes between a tall and a compact clock row. The button and the clock's
 * end both go through applySoundAction, which drives the shared CountdownManager and
 * MultiAudioService. A time is chosen in a TimePopup that calls back didChooseTime as delegate.
 * Sounds are chosen on a modal SelectedSoundViewController, which publishes the new list through
 * ModelManagerImpl. applySoundAction reads that list at each use.
 */
#include "SetupSoundViewController.h"

#include <QPoint>
#include <QPushButton>
#include <utility>

#include "AppValues.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Popup/NotificationPopup.h"
#include "Extensions/AppFonts.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/TapStream.h"
#include "Framework/Window.h"
#include "Services/CountdownManager.h"
#include "Services/ModelManagerImpl.h"
#include "Services/MultiAudioService.h"
#include "Views/Audio/ClockView.h"
#include "Views/Audio/SelectNoiseView.h"
#include "Views/Audio/SelectTimeView.h"
#include "Views/Audio/SelectedSoundViewController.h"
#include "Views/Audio/TimePopup.h"

namespace vireloom {

// Builds the screen for full-screen modal presentation.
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
    // Starts from the countdown's current state, so reopening mid-countdown shows Stop.
    setRunningLook(CountdownManager::shared().isCounting());
    placeViews();
    placePopups();
    // placeViews must run first: viewDidLayoutSubviews returns early until clockTop_ exists.
    viewDidLayoutSubviews();
}

namespace {
// Fixed heights of the header, the Time row and the Start button, and Start's gap from the bottom.
constexpr int kHeader = 56, kTime = 64, kStart = 60, kStartBottom = 7;
// The room the long layout leaves above Start, and the least any layout leaves.
constexpr int kStartClearance = 16, kLeastStartClearance = 8;
// The clock and the gaps around it: a long screen's larger ones, else the compact ones.
struct ClockRow {
    int above, clock, below;
};
// The tall row takes 27+205+47 = 279 against the compact row's 17+180+20 = 217, 62 more.
constexpr ClockRow kTallClock{27, 205, 47}, kCompactClock{17, 180, 20};
}  // namespace

// The y where the noise card ends. Compact, with a card height of 200: 56+217+64+20+200 = 557.
int SetupSoundViewController::contentBottom(bool tallLayout) const {
    const ClockRow row = tallLayout ? kTallClock : kCompactClock;
    return kHeader + row.above + row.clock + row.below + kTime + 20 + selectNoiseView_->preferredHeight();
}

double SetupSoundViewController::shortestWindowHeight() const {
    // The compact layout with Start clear of the white noise card, below what the window keeps above
    // the screen (the status bar of a screen presented over the whole window). That is where the screen
    // rests, not where a slide carries it meanwhile: the page is measured while the screen slides in.
    const QWidget* root = selectNoiseView_ ? selectNoiseView_->parentWidget() : nullptr;
    // Before setupViews there is no card or root to measure, so no minimum is asked.
    if (!root) return 0;
    const auto* window = qobject_cast<const Window*>(root->window());
    const int above = window ? window->screenRect(*this).top() : root->mapTo(root->window(), QPoint(0, 0)).y();
    // With nothing above and a contentBottom of 557: 557+8+60+7 = 632.
    return above + contentBottom(false) + kLeastStartClearance + kStart + kStartBottom;
}

void SetupSoundViewController::placeViews() {
    QWidget* root = view();
    Anchors(screenHeader()).top(topOf(root));
    Anchors(screenHeader()).horizontalEdges(root);
    Anchors(screenHeader()).height(kHeader);
    // The clock's top, width and height and the Time row's top are kept, because their constants
    // change with the layout.
    clockTop_ = Anchors(clockView_).top(bottomOf(screenHeader()), kCompactClock.above);
    Anchors(clockView_).centerX(centerXOf(root));
    clockWidth_ = Anchors(clockView_).width(kCompactClock.clock);
    clockHeight_ = Anchors(clockView_).height(kCompactClock.clock);
    timeTop_ = Anchors(selectTimeView_).top(bottomOf(clockView_), kCompactClock.below);
    Anchors(selectTimeView_).horizontalEdges(root, 16);
    Anchors(selectTimeView_).height(kTime);
    Anchors(selectNoiseView_).top(bottomOf(selectTimeView_), 20);
    Anchors(selectNoiseView_).horizontalEdges(root, 16);
    // Also kept, since the card's preferred height depends on its title and the screen width.
    noiseHeight_ = Anchors(selectNoiseView_).height(selectNoiseView_->preferredHeight());
    Anchors(startStopBtn_).bottom(bottomOf(root), -kStartBottom);
    Anchors(startStopBtn_).centerX(centerXOf(root));
    Anchors(startStopBtn_).size(204, kStart);
    pinToWindow(startStopBtn_);
}

void SetupSoundViewController::viewDidLayoutSubviews() {
    if (!clockTop_) return;  // not built yet
    // A long screen's larger clock and gaps where they leave Start the room the compact ones leave on the
    // shortest phone; a shorter window takes the compact ones, and one too short for them scrolls.
    const int start = view()->height() - kStartBottom - kStart;
    // Example at height 800: start = 800-7-60 = 733. Tall contentBottom is 56+279+64+20+200 = 619,
    // and 619+16 = 635 <= 733, so a long screen takes the tall row.
    const bool tall = AppValues::isLongScreen() && contentBottom(true) + kStartClearance <= start;
    const ClockRow row = tall ? kTallClock : kCompactClock;
    for (const auto& [constraint, value] : {std::pair{clockTop_, row.above}, std::pair{clockWidth_, row.clock},
                                      std::pair{clockHeight_, row.clock}, std::pair{timeTop_, row.below},
                                      std::pair{noiseHeight_, selectNoiseView_->preferredHeight()}})
        if (constraint->constant() != value) constraint->setConstant(value);
}

void SetupSoundViewController::setRunningLook(bool running) {
    startStopBtn_->setText(running ? "Stop" : "Start");
    // Running uses a pink pill labelled Stop. Idle uses a dark one labelled Start.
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
        // The popup is hidden before dispatch. The last two handlers let the accepted popup open
        // the time picker or the noise list.
        dispatchNotificationPopupAccept({}, {}, {}, {}, {}, [s] { s->openTimePopup(); }, [s] { s->openNoiseList(); });
    };
    throttledTaps(tapStream(startStopBtn_))
        .subscribe([self](const Unit&) {
            if (auto s = self()) s->toggleSoundSession();
        })
        .disposed(disposeBag_);
}

// While counting, the button stops. With no time left it starts afresh. Otherwise it resumes a
// paused countdown.
void SetupSoundViewController::toggleSoundSession() {
    auto& countdown = CountdownManager::shared();
    if (countdown.isCounting()) applySoundAction(stop);
    else if (countdown.remainingTime == 0) applySoundAction(start);
    else applySoundAction(resume);
}

// start needs a chosen time and resets the countdown to it. resume needs at least one chosen sound
// and restarts the countdown only if time is left. Every other action, stop and finish included,
// cancels the timer, stops all sounds and shows Start.
void SetupSoundViewController::applySoundAction(int action) {
    // The current published list, not the card's own copy.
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
        // Cancels any running timer before starting, so a second one is never left running.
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
    // Gives the popup the button's rect in window coordinates.
    popup->sourceRect = QRect(button->mapTo(button->window(), QPoint(0, 0)), button->size());
    popup->delegate = std::static_pointer_cast<SetupSoundViewController>(shared_from_this());
    present(popup, false);
}

void SetupSoundViewController::openNoiseList() {
    auto screen = std::make_shared<SelectedSoundViewController>();
    screen->seletedNoiseArray = ModelManagerImpl::shared().whiteNoiseArrayPublisher.value();
    screen->setModalInPresentation(true);
    // Stops the session before presenting, so the list's previews do not mix with it and the
    // countdown halts.
    applySoundAction(stop);
    present(screen, true);
}

// Refills the clock to the full time, sets the countdown and stores timer. finish then stops any
// running session and shows Start before the button shows the new duration.
void SetupSoundViewController::didChooseTime(double seconds) {
    clockView_->setProgressStrokeEnd(1);
    clockView_->updateClock(seconds, seconds);
    CountdownManager::shared().setCountdownTime(seconds);
    timer = seconds;
    applySoundAction(finish);
    selectTimeView_->setTimeTitle(timer);
}

}  // namespace vireloom
