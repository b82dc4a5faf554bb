#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vireloom {

// An MP3 file decoded a piece at a time (libmpg123): 16-bit interleaved samples at the rate and channel
// count asked for, whatever the file holds; seeks by output frame. Not thread-safe: one thread uses it
// at a time.
class Mp3Decoder {
public:
    // Opens the file and reads its first frame; nothing, with the reason, when it is no MP3.
    static std::unique_ptr<Mp3Decoder> open(const std::filesystem::path& file, int rate, int channels,
                                             std::string* error = nullptr);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Length in output frames: from the file's header frame where it has one, else estimated from its
    // size until `scan` has read every frame header. 0 when unknown.
    long length() const;
    // Reads every frame header (no decoding): exact length, and seeks that need no reading ahead.
    void scan();
    // Decodes up to `frames` frames into `out`; 0 at the end of the file or on an error.
    std::size_t read(std::int16_t* out, std::size_t frames);
    // Moves to an output frame; false when the file cannot go there.
    bool seek(long frame);

    int rate() const { return rate_; }
    int channels() const { return channels_; }

private:
    struct Handle;
    Mp3Decoder(std::unique_ptr<Handle> handle, int rate, int channels);
    std::unique_ptr<Handle> handle_;
    int rate_;
    int channels_;
};

}  // namespace vireloom
