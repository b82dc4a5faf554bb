#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vireloom {

class Mpg123Handle;
struct LengthClaims;

// An MP3 file decoded a piece at a time (libmpg123): 16-bit interleaved samples at the rate and channel
// count asked for, whatever the file holds; seeks by output frame. Not thread-safe: one thread uses it
// at a time, except for `interrupt`.
class Mp3Decoder {
public:
    // Opens the file and reads its first frame; nothing, with the reason, when it is no MP3.
    static std::unique_ptr<Mp3Decoder> open(const std::filesystem::path& file, int rate, int channels,
                                             std::string* error = nullptr);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Length in output frames: from the file's header frame where it has one (Xing, Info, VBRI) and
    // its bytes can hold the frames it counts, else from its bytes of audio and the first frame's bit
    // rate, tags left out: to within a frame for a constant bit rate, an estimate for a variable one.
    // Exact once `scan` has read every frame header. 0 when unknown. Opening costs no more for a
    // header's count, whatever it says.
    long length() const;
    // Reads every frame header (no decoding): exact length, and an index for seeks that need no
    // reading ahead. False when it failed or was interrupted; the length is then no answer.
    bool scan();
    // Makes a scan in progress on another thread return soon (false). The decoder reads nothing
    // more after it: it is done with. Any thread.
    void interrupt();
    // Decodes up to `frames` frames into `out`; 0 at the end of the file or on an error.
    std::size_t read(std::int16_t* out, std::size_t frames);
    // Moves to an output frame; false when the file cannot go there. Past what has been read or
    // scanned, it goes to an estimated place in the file rather than reading every frame up to it.
    bool seek(long frame);

    // Where frames start in the file, as far as they have been read: byte offsets of every `step`-th
    // frame. A decoder of the same file takes another's after its scan and seeks exactly from then on.
    struct SeekIndex {
        std::vector<long> offsets;
        long step = 0;
    };
    SeekIndex seekIndex() const;
    void useSeekIndex(const SeekIndex& index);

    // While on, scans stop at their first read and wait, until it is off or they are interrupted.
    static void holdScansForTesting(bool hold);
    // Scans waiting so now.
    static int scansHeldForTesting();

    int rate() const { return rate_; }
    int channels() const { return channels_; }

private:
    Mp3Decoder(std::unique_ptr<Mpg123Handle> handle, int rate, int channels);
    void measureLength(const LengthClaims& claims);

    std::unique_ptr<Mpg123Handle> handle_;
    int rate_;
    int channels_;
    long estimate_ = 0;  // the length until the scan, where libmpg123's is not the answer; 0: libmpg123's
    bool scanned_ = false;
};

}  // namespace vireloom
