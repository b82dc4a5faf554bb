#include "DecodedStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "Mp3Decoder.h"

namespace vireloom {

namespace {
constexpr double kBufferSeconds = 4.0;
constexpr long kPiece = 4096;  // frames decoded between looks at the buffer
// Decoded before the full header scan, so playback starts without waiting for it.
constexpr double kHeadStartSeconds = 1.0;
}  // namespace

std::shared_ptr<DecodedStream> DecodedStream::open(const std::filesystem::path& file, int rate, int channels,
                                                   std::string* error) {
    auto decoder = Mp3Decoder::open(file, rate, channels, error);
    if (!decoder) return nullptr;
    const long capacity = static_cast<long>(kBufferSeconds * rate);
    std::shared_ptr<DecodedStream> stream(new DecodedStream(std::move(decoder), capacity));
    stream->thread_ = std::thread([raw = stream.get()] { raw->run(); });
    return stream;
}

DecodedStream::DecodedStream(std::unique_ptr<Mp3Decoder> decoder, long capacity)
    : decoder_(std::move(decoder)),
      rate_(decoder_->rate()),
      channels_(decoder_->channels()),
      capacity_(capacity),
      buffer_(static_cast<std::size_t>(capacity * decoder_->channels())) {
    length_ = decoder_->length();
}

DecodedStream::~DecodedStream() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void DecodedStream::setLengthHandler(std::function<void(long)> handler) {
    std::lock_guard lock(mutex_);
    onLength_ = std::move(handler);
}

void DecodedStream::consumedUpTo(long frame) {
    {
        std::lock_guard lock(mutex_);
        if (frame <= consumed_) return;
        consumed_ = frame;
    }
    changed_.notify_all();
}

void DecodedStream::seek(long frame) {
    {
        std::lock_guard lock(mutex_);
        seekTo_ = std::max(0L, frame);
        ++generation_;
        first_ = seekTo_;
        consumed_ = seekTo_;
        count_ = 0;
        ended_ = false;
    }
    changed_.notify_all();
}

bool DecodedStream::waitFor(long frame, double timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(timeout),
                             [&] { return ended_ || (frame >= first_ && frame < first_ + count_); });
}

void DecodedStream::run() {
    std::vector<std::int16_t> piece(static_cast<std::size_t>(kPiece * channels_));
    bool scanned = false;
    long decodedSinceStart = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Drop what the reader is done with, keeping a little behind it.
        const long drop = std::min(count_, consumed_ - kKeptBehind - first_);
        if (drop > 0) {
            std::memmove(buffer_.data(), buffer_.data() + drop * channels_,
                         static_cast<std::size_t>((count_ - drop) * channels_) * sizeof(std::int16_t));
            first_ += drop;
            count_ -= drop;
        }
        if (stopping_) return;
        if (seekTo_ >= 0) {
            const long target = seekTo_;
            seekTo_ = -1;
            lock.unlock();
            const bool ok = decoder_->seek(target);
            lock.lock();
            if (!ok && seekTo_ < 0) {
                ended_ = true;
                changed_.notify_all();
            }
            continue;
        }
        if (!scanned && (ended_ || decodedSinceStart >= static_cast<long>(kHeadStartSeconds * rate_))) {
            // The exact length and a full seek index, once there is something to play.
            scanned = true;
            lock.unlock();
            const long estimate = decoder_->length();
            decoder_->scan();
            const long exact = decoder_->length();
            lock.lock();
            length_ = exact;
            if (exact != estimate && onLength_) onLength_(exact);
            // The scan returns to where decoding was; a seek asked for meanwhile is still pending.
            continue;
        }
        const long space = capacity_ - count_;
        if (ended_ || space <= 0) {
            changed_.wait(lock);
            continue;
        }
        const std::uint64_t generation = generation_;
        lock.unlock();
        const std::size_t got = decoder_->read(piece.data(), static_cast<std::size_t>(std::min(space, kPiece)));
        lock.lock();
        if (generation != generation_) continue;  // a seek came meanwhile: this piece is from before it
        const long room = capacity_ - count_;
        const long n = std::min(static_cast<long>(got), room);
        std::memcpy(buffer_.data() + count_ * channels_, piece.data(),
                    static_cast<std::size_t>(n * channels_) * sizeof(std::int16_t));
        count_ += n;
        decodedSinceStart += n;
        if (got == 0) ended_ = true;
        changed_.notify_all();
    }
}

}  // namespace vireloom
