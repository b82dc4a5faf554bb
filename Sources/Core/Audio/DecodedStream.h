#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vireloom {

class Mp3Decoder;

// An MP3 file decoded ahead of the listener on a thread of its own into a bounded buffer: a few
// seconds of audio at most, whatever the file's length. The reader (the audio thread) looks at the
// frames held and says which it no longer needs; a seek drops them and decoding starts again at the
// new frame.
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
    // In frames; exact once the decoder has read every frame header, an estimate until then.
    long length() const { return length_; }
    // Called on the decoding thread when the exact length is known and differs from the estimate.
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
        std::lock_guard lock(mutex_);
        return reader(Window{buffer_.data(), first_, count_, ended_});
    }
    // Frames before `frame` may be dropped (a little is kept behind for the time-stretcher).
    void consumedUpTo(long frame);
    // Drops what is held and decodes from `frame` on.
    void seek(long frame);
    // Waits until frame `frame` is held or nothing more will come; false after `timeout` seconds.
    bool waitFor(long frame, double timeout);

    static constexpr long kKeptBehind = 4096;

private:
    DecodedStream(std::unique_ptr<Mp3Decoder> decoder, long capacity);
    void run();

    std::unique_ptr<Mp3Decoder> decoder_;  // the decoding thread's alone once it has started
    const int rate_;
    const int channels_;
    const long capacity_;  // frames
    std::atomic<long> length_{0};
    std::function<void(long)> onLength_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int16_t> buffer_;  // capacity_ frames, never reallocated
    long first_ = 0;
    long count_ = 0;
    long consumed_ = 0;
    bool ended_ = false;
    long seekTo_ = -1;
    std::uint64_t generation_ = 0;  // moves on at each seek
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vireloom
