/*
 * The white-noise screen, which edits seletedNoiseArray. Tapping an already chosen sound opens the
 * popup in Ok mode to adjust its volume. Tapping any other sound opens it in Select mode, unless
 * 10 are already chosen. While the popup is open only the previewed sound plays, and closing it
 * restarts the whole chosen mix. Closing the screen publishes and stores the list, stops audio and
 * dismisses. Every callback holds only a weak pointer and locks it on each call.
 */
#include "SelectedSoundViewController.h"

#include <algorithm>

#include "Audio/LoopingSound.h"
#include "Components/Header/ScreenHeader.h"
#include "Components/Others/RoundedView.h"
#include "Framework/CollectionView.h"
#include "Framework/ScaleEffect.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Services/MultiAudioService.h"
#include "Services/UserDefaultService.h"
#include "Views/Audio/SelectNoisePopup.h"
#include "Views/Audio/SoundView.h"

namespace vireloom {

namespace {
// Once 10 sounds are chosen, taps on unchosen sounds are ignored.
constexpr std::size_t kMaxChosen = 10;
}

void SelectedSoundViewController::setupViews() {
    BaseViewController::setupViews();
    QWidget* root = view();
    ScreenHeader* header = screenHeader();
    header->setParent(root);
    header->setupHeader("White Noise", true, true);
    header->show();
    soundView_ = new SoundView(root);
    selectNoisePopup_ = new SelectNoisePopup(root);
    selectNoisePopup_->hide();
}

void SelectedSoundViewController::viewDidLayoutSubviews() {
    QWidget* root = view();
    screenHeader()->setGeometry(0, 0, root->width(), 56);
    soundView_->setGeometry(0, 56, root->width(), root->height() - 56);
    // The popup covers the whole root, so its dark backdrop also dims the header.
    selectNoisePopup_->setGeometry(root->rect());
}

void SelectedSoundViewController::setupRx() {
    BaseViewController::setupRx();
    // Child views hold these callbacks. The weak pointer keeps them from keeping the controller
    // alive, and each call does nothing once it is gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<SelectedSoundViewController>(weak.lock()); };
    screenHeader()->closeAction = [self] {
        if (auto s = self()) s->saveSelectedNoises();
    };
    soundView_->onPlayItemAction = [self](const NoiseModel& n) {
        if (auto s = self()) s->handleNoiseTap(n);
    };
    soundView_->removeItemAction = [self](const NoiseModel& n) {
        if (auto s = self()) s->removeSelectedNoise(n);
    };
    // Matches by idNoise, so an entry whose volume was changed still counts as chosen.
    soundView_->isChosen = [self](const NoiseModel& n) {
        auto s = self();
        return s && std::any_of(s->seletedNoiseArray.begin(), s->seletedNoiseArray.end(),
                                [&](const NoiseModel& c) { return c.idNoise == n.idNoise; });
    };
    selectNoisePopup_->selectAction = [self](const NoiseModel& n) {
        if (auto s = self()) s->addSelectedNoise(n);
    };
    selectNoisePopup_->hidePopupAction = [self](const std::optional<NoiseModel>& n) {
        if (auto s = self()) s->closeNoisePopup(n);
    };
    ModelManagerImpl::shared()
        .whiteNoiseArrayPublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([self](const std::vector<NoiseModel>& list) {
            auto s = self();
            if (!s) return;
            // Each emission replaces the local list. saveSelectedNoises publishes the list, which
            // also comes back here.
            s->seletedNoiseArray = list;
            s->soundView_->noiseCollectionView()->reloadData();
        })
        .disposed(disposeBag_);
}

void SelectedSoundViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    // Starts the chosen mix as soon as the screen is visible.
    MultiAudioService::shared().playNoises(seletedNoiseArray, true);
}

void SelectedSoundViewController::handleNoiseTap(const NoiseModel& noise) {
    auto it = std::find_if(seletedNoiseArray.begin(), seletedNoiseArray.end(),
                           [&](const NoiseModel& c) { return c.idNoise == noise.idNoise; });
    // An already chosen sound opens with its stored entry, so the popup shows the saved volume
    // rather than the catalogue's.
    if (it != seletedNoiseArray.end()) showNoisePopup(*it, false);
    else if (seletedNoiseArray.size() < kMaxChosen) showNoisePopup(noise, true);
}

void SelectedSoundViewController::showNoisePopup(const NoiseModel& noise, bool selectMode) {
    auto& mixer = MultiAudioService::shared();
    // Stops the mix first, so only the previewed sound plays.
    mixer.stopAllNoises();
    mixer.playNoise(noise, "mp3", true);
    selectNoisePopup_->show();
    selectNoisePopup_->raise();
    selectNoisePopup_->configureNoisePopup(noise, selectMode);
    ScaleEffect::animateIn(selectNoisePopup_->frameView(), 0.8, 0.6, AnimationCurve::spring);
}

void SelectedSoundViewController::addSelectedNoise(const NoiseModel& noise) {
    // There is no duplicate check: handleNoiseTap opens Select mode only for sounds not in the
    // list.
    seletedNoiseArray.push_back(noise);
    soundView_->highlightNoise(noise);
    auto& mixer = MultiAudioService::shared();
    mixer.stopAllNoises();
    mixer.playNoises(seletedNoiseArray, true);
    selectNoisePopup_->hide();
}

void SelectedSoundViewController::closeNoisePopup(const std::optional<NoiseModel>& noise) {
    // An Ok-mode result replaces the entry with the same idNoise, keeping the new volume. nullopt,
    // from a Select-mode backdrop tap, leaves the list as it was.
    if (noise) {
        auto it = std::find_if(seletedNoiseArray.begin(), seletedNoiseArray.end(),
                               [&](const NoiseModel& c) { return c.idNoise == noise->idNoise; });
        if (it != seletedNoiseArray.end()) *it = *noise;
    }
    auto& mixer = MultiAudioService::shared();
    mixer.stopAllNoises();
    mixer.playNoises(seletedNoiseArray, true);
    selectNoisePopup_->hide();
}

void SelectedSoundViewController::removeSelectedNoise(const NoiseModel& noise) {
    auto it = std::find_if(seletedNoiseArray.begin(), seletedNoiseArray.end(),
                           [&](const NoiseModel& c) { return c.idNoise == noise.idNoise; });
    // Erases only the first entry with the same idNoise.
    if (it != seletedNoiseArray.end()) seletedNoiseArray.erase(it);
    soundView_->unhighlightNoise(noise);
    auto& players = MultiAudioService::shared().players;
    if (auto p = players.find(noise.audio); p != players.end()) p->second->stop();
    // The player entry under the audio key is removed whether or not it was found above.
    players.erase(noise.audio);
}

// Publishes first, so subscribers get the list before it is stored. Then stops all audio and
// dismisses.
void SelectedSoundViewController::saveSelectedNoises() {
    ModelManagerImpl::shared().whiteNoiseArrayPublisher.accept(seletedNoiseArray);
    UserDefaultService::shared().setWhiteNoiseList(seletedNoiseArray);
    MultiAudioService::shared().stopAllNoises();
    dismiss(true);
}

}  // namespace vireloom
