#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Rx/Disposable.h"
#include "Rx/Relays.h"

namespace vireloom {

class AudioTrack;

// The one player of chapter audio: loads a stored chapter file by name, plays, pauses and stops it,
// and publishes position, duration and the playing flag. At the end of a file it asks the playlist
// for the next chapter, then signals `didFinish`. Main thread only.
class AudioPlayerService {
public:
    static AudioPlayerService& shared();
    AudioPlayerService() = default;
    ~AudioPlayerService();

    std::shared_ptr<AudioTrack> player;
    Disposable timer;  // the 0.5 s position timer; set only while playing
    std::optional<std::string> fileName;
    float speedAudio = 1.0f;
    PublishRelay<std::string> didFinish;
    BehaviorRelay<double> currentTime{0.0};
    BehaviorRelay<double> duration{0.0};
    BehaviorRelay<bool> isPlaying{false};

    void loadAudio(const std::optional<std::string>& name);
    void playAudio();
    void pauseAudio();
    void stopAudio();
    void startProgressTimer();
    void audioPlayerDidFinishPlaying();

    // Seeking and speed, as the player panel drives them: the loaded file's position and the
    // published one move together; the speed applies now and to every later file.
    bool isLoaded() const { return player != nullptr; }
    void seek(double seconds);
    void setSpeed(float speed);
    // Each speed set, by the panel or from outside (the desktop's lock screen).
    PublishRelay<float> speedChanged;
    // The speeds the player panel offers, slowest first, and the one of them nearest to `rate`.
    static const std::vector<float>& offeredSpeeds();
    static float nearestOfferedSpeed(double rate);

private:
    void clearTimer();
    // Merges the rate and the elapsed time (and the length, when given) into the now-playing record.
    void mergeNowPlaying(double rate, double elapsed, std::optional<double> duration = std::nullopt);
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vireloom
