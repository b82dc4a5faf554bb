#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Mp3Decoder.h"

namespace vireloom {

// An MP3 file decoded ahead of the listener on a thread of its own into a bounded buffer: a few
// seconds of audio at most, whatever the file's length. The reader (the audio thread) looks at the
// frames held and says which it no longer needs; a seek drops them and decoding starts again at the
// new frame.
//
// The exact length and a full seek index come from a scan of every frame header on a second thread,
// which starts once a second of audio is decoded. Decoding never waits for it: a seek before it ends
// goes to an estimated place in the file. Dropping the stream only tells both threads to stop: a scan
// breaks off within one frame read, and neither thread is waited for; they end on their own.
class DecodedStream {
public:
    // Opens the file on the calling thread (its first frame only) and starts decoding behind it.
    static std::shared_ptr<DecodedStream> open(const std::filesystem::path& file, int rate, int channels,
                                               std::string* error = nullptr);
    ~DecodedStream();
    DecodedStream(const DecodedStream&) = delete;
    DecodedStream& operator=(const DecodedStream&) = delete;

    int rate() const { return rate_; }
    int channels() const { return channels_; }
    // In frames; exact once the scan has read every frame header, an estimate until then.
    long length() const { return shared_->length; }
    bool lengthIsExact() const { return shared_->lengthIsExact; }
    // Called on the scanning thread when the exact length is known and differs from the estimate;
    // never once the stream is gone.
    void setLengthHandler(std::function<void(long)> handler);

    // The frames held now, frame `first` at `data`. `ended`: nothing follows them.
    struct Window {
        const std::int16_t* data = nullptr;
        long first = 0;
        long count = 0;
        bool ended = false;
        long end() const { return first + count; }
    };
    // Runs `reader` on the frames held, with the decoder kept from changing them meanwhile.
    template <typename Reader>
    auto read(Reader&& reader) {
        auto& s = *shared_;
        std::lock_guard lock(s.mutex);
        return reader(Window{s.buffer.data(), s.first, s.count, s.ended});
    }
    // Frames before `frame` may be dropped (a little is kept behind for the time-stretcher).
    void consumedUpTo(long frame);
    // Drops what is held and decodes from `frame` on.
    void seek(long frame);
    // Waits until frame `frame` is held or nothing more will come; false after `timeout` seconds.
    bool waitFor(long frame, double timeout);
    // Waits until the buffer is full and decoding rests until the reader makes room; false after
    // `timeout` seconds.
    bool waitUntilFullForTesting(double timeout);

    // Threads of streams (decoding or scanning) that have not ended yet, dropped streams included.
    static int threadsRunning();

    static constexpr long kKeptBehind = 4096;

    // What the stream, its decoding thread and its scanning thread share; each holds it, so it lives
    // until the last of them is done.
    struct Shared {
        std::filesystem::path file;
        std::unique_ptr<Mp3Decoder> decoder;  // the decoding thread's alone once it has started
        int rate = 0;
        int channels = 0;
        long capacity = 0;  // frames
        std::atomic<long> length{0};
        std::atomic<bool> lengthIsExact{false};

        std::mutex mutex;
        std::condition_variable changed;
        std::function<void(long)> onLength;
        std::vector<std::int16_t> buffer;  // capacity frames, never reallocated
        long first = 0;
        long count = 0;
        long consumed = 0;
        bool ended = false;
        long seekTo = -1;
        std::uint64_t generation = 0;  // moves on at each seek
        bool stopping = false;
        bool full = false;  // the decoding thread rests until the reader makes room
        Mp3Decoder* scanner = nullptr;  // while a scan runs
        std::optional<Mp3Decoder::SeekIndex> scannedIndex;  // the scan's, until decoding takes it
    };

private:
    explicit DecodedStream(std::shared_ptr<Shared> shared);
    static void decode(const std::shared_ptr<Shared>& s);
    static void scan(const std::shared_ptr<Shared>& s);

    std::shared_ptr<Shared> shared_;
    const int rate_;
    const int channels_;
};

}  // namespace vireloom
