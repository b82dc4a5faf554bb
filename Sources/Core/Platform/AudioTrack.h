#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vireloom {

// One decoded audio file that plays through the shared output: position, seek, pause and playback
// rate (other rates keep the pitch). One track plays at a time; starting a
// track takes the output from the one before. The end of the file is reported on the main
// scheduler, never on the audio thread.
class AudioTrack : public std::enable_shared_from_this<AudioTrack> {
public:
    // Decodes MP3 (or any format the mixer reads) from memory; nothing, with the reason, when the
    // output is not open or the data does not decode.
    static std::shared_ptr<AudioTrack> create(const std::vector<unsigned char>& data, std::string* error = nullptr);
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    double duration() const;
    double currentTime() const;
    void setCurrentTime(double seconds);
    float rate() const;
    void setRate(float rate);

    void play();
    void pause();
    // Stops and rewinds to the start.
    void stop();
    bool isPlaying() const;

    // Called on the main scheduler when the track has played to its end (not after stop or pause).
    void setFinishHandler(std::function<void()> handler);

    // Feeds the playing track to the output; the device calls this once when it opens.
    static void installOutputHook();
    // Blocks of sound the output has asked for so far, playing or not: a test that checks that
    // nothing happens while paused waits for the output to have moved on, not for a fixed time.
    static std::uint64_t outputBlocks();

    struct State;

private:
    explicit AudioTrack(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace vireloom
