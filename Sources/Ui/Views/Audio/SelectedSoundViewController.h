#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "Bases/BaseViewController.h"
#include "Models/NoiseModel.h"

namespace vireloom {

class SelectNoisePopup;
class SoundView;

// The white-noise screen: the catalogue grid, a preview popup per sound, and the chosen list
// (at most 10) that plays while the screen is open and is stored when it closes.
class SelectedSoundViewController : public BaseViewController {
    Q_OBJECT
public:
    SelectedSoundViewController() = default;

    SoundView* soundView() const { return soundView_; }
    SelectNoisePopup* selectNoisePopup() const { return selectNoisePopup_; }
    std::vector<NoiseModel> seletedNoiseArray;

    void saveSelectedNoises();
    void handleNoiseTap(const NoiseModel& noise);
    void showNoisePopup(const NoiseModel& noise, bool selectMode);
    void closeNoisePopup(const std::optional<NoiseModel>& noise);
    void addSelectedNoise(const NoiseModel& noise);
    void removeSelectedNoise(const NoiseModel& noise);

protected:
    // Fits any window height: its list scrolls.
    double shortestWindowHeight() const override { return 0; }
    void setupViews() override;
    void setupRx() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    SoundView* soundView_ = nullptr;
    SelectNoisePopup* selectNoisePopup_ = nullptr;
};

}  // namespace vireloom
