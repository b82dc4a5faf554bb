#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace vireloom {

// A short sound that plays on its own mixer channel of the shared output, once or looping for ever,
// at its own volume. Stopping or destroying it frees the channel.
class LoopingSound {
public:
    // Decodes the file; nothing, with the reason, when the output is not open or it does not decode.
    static std::unique_ptr<LoopingSound> create(const std::filesystem::path& file, std::string* error = nullptr);
    ~LoopingSound();
    LoopingSound(const LoopingSound&) = delete;
    LoopingSound& operator=(const LoopingSound&) = delete;

    // -1 repeats until stopped, 0 plays once.
    void setNumberOfLoops(int loops) { loops_ = loops; }
    int numberOfLoops() const { return loops_; }
    void play();
    void stop();
    bool isPlaying() const;
    // 0 to 1.
    void setVolume(float volume);
    float volume() const { return volume_; }

private:
    struct Chunk;
    explicit LoopingSound(std::unique_ptr<Chunk> chunk);
    std::unique_ptr<Chunk> chunk_;
    int channel_ = -1;
    int loops_ = 0;
    float volume_ = 1.0f;
};

}  // namespace vireloom
