#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace vireloom {

// One MP3 file that plays through the shared output, decoded a few seconds ahead while it plays:
// position, seek, pause and playback rate (other rates keep the pitch). One track plays at a time;
// starting a track takes the output from the one before. The end of the file is reported on the
// main scheduler, never on the audio thread.
class AudioTrack : public std::enable_shared_from_this<AudioTrack> {
public:
    // Opens an MP3 file and starts decoding it in the background; nothing, with the reason, when it is
    // not MP3. Decodes for the output's format (its last granted one while it is closed).
    static std::shared_ptr<AudioTrack> open(const std::filesystem::path& file, std::string* error = nullptr);
    ~AudioTrack();
    AudioTrack(const AudioTrack&) = delete;
    AudioTrack& operator=(const AudioTrack&) = delete;

    // The decoder's length: from the file's header, exact once every frame has been looked at.
    double duration() const;
    // Whether every frame has been looked at: the duration is exact from then on.
    bool durationIsExact() const;
    // Called on the main scheduler when the exact length differs from the first one.
    void setDurationHandler(std::function<void(double)> handler);
    double currentTime() const;
    // Moves at once; the audio from there follows as soon as it is decoded.
    void setCurrentTime(double seconds);
    // Waits until audio at the current position is decoded (or the file has ended).
    bool waitUntilReady(double timeout) const;
    float rate() const;
    void setRate(float rate);

    // Opens the output if it is closed.
    void play();
    void pause();
    // Stops and rewinds to the start.
    void stop();
    bool isPlaying() const;

    // Called on the main scheduler when the track has played to its end (not after stop or pause).
    void setFinishHandler(std::function<void()> handler);

    // Feeds the playing track to the output; the device calls this each time it opens.
    static void installOutputHook();
    // Whether a track is playing now.
    static bool isOutputBusy();
    // Blocks of sound the output has asked for so far, playing or not: a test that checks that
    // nothing happens while paused waits for the output to have moved on, not for a fixed time.
    static std::uint64_t outputBlocks();

    struct State;

private:
    explicit AudioTrack(std::shared_ptr<State> state);
    void rewind();  // with the output lock held
    std::shared_ptr<State> state_;
};

}  // namespace vireloom
