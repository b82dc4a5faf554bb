#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Models/NoiseModel.h"

namespace vireloom {

class LoopingSound;

// The background-noise mixer: any number of sounds at once, each looping at its own volume, keyed
// by the sound's audio name. A sound that already has a player is never reloaded nor given a new
// volume; stop all first to apply a changed list. Main thread only.
class MultiAudioService {
public:
    static MultiAudioService& shared();
    MultiAudioService();
    ~MultiAudioService();

    std::map<std::string, std::unique_ptr<LoopingSound>> players;

    void playNoises(const std::vector<NoiseModel>& noises, bool loop);
    void playNoise(const NoiseModel& noise, const std::string& ext, bool loop);
    void stopAllNoises();
    void configureNoiseAudioSession();
};

}  // namespace vireloom
