#include "DecodedStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace vireloom {

namespace {
constexpr double kBufferSeconds = 4.0;
constexpr long kPiece = 4096;  // frames decoded between looks at the buffer
// Decoded before the header scan starts, so that the two do not compete at the start of playback.
constexpr double kHeadStartSeconds = 1.0;

std::atomic<int> running{0};

// Runs `body` with its own hold on `shared` on a thread no one waits for: once told to stop, it ends
// on its own, and the last of the stream and its threads frees what they share.
void startThread(std::shared_ptr<DecodedStream::Shared> shared,
                 void (*body)(const std::shared_ptr<DecodedStream::Shared>&)) {
    ++running;
    std::thread([shared = std::move(shared), body]() mutable {
        body(shared);
        shared.reset();
        --running;
    }).detach();
}
}  // namespace

std::shared_ptr<DecodedStream> DecodedStream::open(const std::filesystem::path& file, int rate, int channels,
                                                   std::string* error) {
    auto decoder = Mp3Decoder::open(file, rate, channels, error);
    if (!decoder) return nullptr;
    auto shared = std::make_shared<Shared>();
    shared->file = file;
    shared->rate = decoder->rate();
    shared->channels = decoder->channels();
    shared->capacity = static_cast<long>(kBufferSeconds * rate);
    shared->length = decoder->length();
    shared->decoder = std::move(decoder);
    std::shared_ptr<DecodedStream> stream(new DecodedStream(shared));
    startThread(std::move(shared), decode);
    return stream;
}

DecodedStream::DecodedStream(std::shared_ptr<Shared> shared)
    : shared_(std::move(shared)), rate_(shared_->rate), channels_(shared_->channels) {}

DecodedStream::~DecodedStream() {
    std::function<void(long)> handler;  // let go of here, after the lock
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        if (shared_->scanner) shared_->scanner->interrupt();
        handler = std::move(shared_->onLength);
        shared_->onLength = nullptr;
    }
    shared_->changed.notify_all();
}

int DecodedStream::threadsRunning() { return running; }

void DecodedStream::setLengthHandler(std::function<void(long)> handler) {
    std::lock_guard lock(shared_->mutex);
    shared_->onLength = std::move(handler);
}

void DecodedStream::consumedUpTo(long frame) {
    {
        std::lock_guard lock(shared_->mutex);
        if (frame <= shared_->consumed) return;
        shared_->consumed = frame;
    }
    shared_->changed.notify_all();
}

void DecodedStream::seek(long frame) {
    auto& s = *shared_;
    {
        std::lock_guard lock(s.mutex);
        s.seekTo = std::max(0L, frame);
        ++s.generation;
        s.first = s.seekTo;
        s.consumed = s.seekTo;
        s.count = 0;
        s.ended = false;
    }
    s.changed.notify_all();
}

bool DecodedStream::waitFor(long frame, double timeout) {
    auto& s = *shared_;
    std::unique_lock lock(s.mutex);
    return s.changed.wait_for(lock, std::chrono::duration<double>(timeout),
                              [&] { return s.ended || (frame >= s.first && frame < s.first + s.count); });
}

bool DecodedStream::waitUntilFullForTesting(double timeout) {
    auto& s = *shared_;
    std::unique_lock lock(s.mutex);
    return s.changed.wait_for(lock, std::chrono::duration<double>(timeout), [&] { return s.full; });
}

void DecodedStream::decode(const std::shared_ptr<Shared>& shared) {
    Shared& s = *shared;
    std::vector<std::int16_t> piece(static_cast<std::size_t>(kPiece * s.channels));
    bool scanStarted = false;
    long decodedSinceStart = 0;
    std::unique_lock lock(s.mutex);
    // Made here rather than by the opening thread; nothing is read from it while it is empty.
    s.buffer.resize(static_cast<std::size_t>(s.capacity * s.channels));
    for (;;) {
        // Drop what the reader is done with, keeping a little behind it.
        const long drop = std::min(s.count, s.consumed - kKeptBehind - s.first);
        if (drop > 0) {
            std::memmove(s.buffer.data(), s.buffer.data() + drop * s.channels,
                         static_cast<std::size_t>((s.count - drop) * s.channels) * sizeof(std::int16_t));
            s.first += drop;
            s.count -= drop;
        }
        if (s.stopping) return;
        if (s.scannedIndex) {
            // The scan has ended: seeks are exact from now on.
            const Mp3Decoder::SeekIndex index = std::move(*s.scannedIndex);
            s.scannedIndex.reset();
            lock.unlock();
            s.decoder->useSeekIndex(index);
            lock.lock();
            continue;
        }
        if (s.seekTo >= 0) {
            const long target = s.seekTo;
            s.seekTo = -1;
            lock.unlock();
            const bool ok = s.decoder->seek(target);
            lock.lock();
            if (!ok && s.seekTo < 0) {
                s.ended = true;
                s.changed.notify_all();
            }
            continue;
        }
        if (!scanStarted && (s.ended || decodedSinceStart >= static_cast<long>(kHeadStartSeconds * s.rate))) {
            scanStarted = true;
            startThread(shared, scan);
            continue;
        }
        const long space = s.capacity - s.count;
        if (s.ended || space <= 0) {
            s.full = !s.ended;
            if (s.full) s.changed.notify_all();
            s.changed.wait(lock);
            s.full = false;
            continue;
        }
        const std::uint64_t generation = s.generation;
        lock.unlock();
        const std::size_t got = s.decoder->read(piece.data(), static_cast<std::size_t>(std::min(space, kPiece)));
        lock.lock();
        if (generation != s.generation) continue;  // a seek came meanwhile: this piece is from before it
        const long room = s.capacity - s.count;
        const long n = std::min(static_cast<long>(got), room);
        std::memcpy(s.buffer.data() + s.count * s.channels, piece.data(),
                    static_cast<std::size_t>(n * s.channels) * sizeof(std::int16_t));
        s.count += n;
        decodedSinceStart += n;
        if (got == 0) s.ended = true;
        s.changed.notify_all();
    }
}

void DecodedStream::scan(const std::shared_ptr<Shared>& shared) {
    Shared& s = *shared;
    // A decoder of its own: the one that plays stays free to answer seeks meanwhile.
    auto scanner = Mp3Decoder::open(s.file, s.rate, s.channels);
    if (!scanner) return;
    {
        std::lock_guard lock(s.mutex);
        if (s.stopping) return;
        s.scanner = scanner.get();
    }
    const bool scanned = scanner->scan();
    const long exact = scanner->length();
    auto index = scanned ? scanner->seekIndex() : Mp3Decoder::SeekIndex{};
    std::lock_guard lock(s.mutex);
    s.scanner = nullptr;
    if (!scanned || s.stopping) return;
    const long estimate = s.length;
    s.length = exact;
    s.lengthIsExact = true;
    s.scannedIndex = std::move(index);
    if (exact != estimate && s.onLength) s.onLength(exact);
    s.changed.notify_all();
}

}  // namespace vireloom
