#include "Mp3Decoder.h"

#include <mpg123.h>

#include "Mpg123Handle.h"

namespace vireloom {

std::unique_ptr<Mp3Decoder> Mp3Decoder::open(const std::filesystem::path& file, int rate, int channels,
                                             std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Mp3Decoder> {
        if (error) *error = why;
        return nullptr;
    };
    Mpg123Handle::Options options;
    options.rate = rate;
    options.channels = channels;
    options.gapless = true;
    options.seekIndex = true;
    auto handle = Mpg123Handle::open(file, options, error);
    if (!handle) return nullptr;
    long gotRate = 0;
    int gotChannels = 0;
    int encoding = 0;
    // Reads up to the first audio frame: a file with none is not MP3.
    if (mpg123_getformat(handle->get(), &gotRate, &gotChannels, &encoding) != MPG123_OK)
        return fail("The file is not MP3 audio.");
    if (gotRate != rate || gotChannels != channels || encoding != MPG123_ENC_SIGNED_16)
        return fail("The MP3 decoder cannot give this output format.");
    return std::unique_ptr<Mp3Decoder>(new Mp3Decoder(std::move(handle), rate, channels));
}

Mp3Decoder::Mp3Decoder(std::unique_ptr<Mpg123Handle> handle, int rate, int channels)
    : handle_(std::move(handle)), rate_(rate), channels_(channels) {}

Mp3Decoder::~Mp3Decoder() = default;

long Mp3Decoder::length() const {
    const off_t frames = mpg123_length(handle_->get());
    return frames > 0 ? static_cast<long>(frames) : 0;
}

bool Mp3Decoder::scan() {
    handle_->setHoldable(true);
    const bool ok = mpg123_scan(handle_->get()) == MPG123_OK;
    handle_->setHoldable(false);
    // A scan cut short counts the frames it got to as if they were all: that length is no answer.
    return ok && !handle_->interrupted();
}

void Mp3Decoder::holdScansForTesting(bool hold) { Mpg123Handle::holdForTesting(hold); }

int Mp3Decoder::scansHeldForTesting() { return Mpg123Handle::heldForTesting(); }

void Mp3Decoder::interrupt() { handle_->interrupt(); }

std::size_t Mp3Decoder::read(std::int16_t* out, std::size_t frames) {
    const std::size_t bytesPerFrame = sizeof(std::int16_t) * static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    while (done < frames * bytesPerFrame) {
        size_t got = 0;
        const int rc = mpg123_read(handle_->get(), bytes + done, frames * bytesPerFrame - done, &got);
        done += got;
        if (rc == MPG123_NEW_FORMAT) continue;
        if (rc != MPG123_OK) break;
        if (got == 0) break;
    }
    return done / bytesPerFrame;
}

bool Mp3Decoder::seek(long frame) { return mpg123_seek(handle_->get(), frame, SEEK_SET) >= 0; }

Mp3Decoder::SeekIndex Mp3Decoder::seekIndex() const {
    off_t* offsets = nullptr;
    off_t step = 0;
    size_t fill = 0;
    SeekIndex index;
    if (mpg123_index(handle_->get(), &offsets, &step, &fill) != MPG123_OK || !offsets) return index;
    index.offsets.assign(offsets, offsets + fill);
    index.step = static_cast<long>(step);
    return index;
}

void Mp3Decoder::useSeekIndex(const SeekIndex& index) {
    if (index.offsets.empty() || index.step <= 0) return;
    std::vector<off_t> offsets(index.offsets.begin(), index.offsets.end());
    mpg123_set_index(handle_->get(), offsets.data(), index.step, offsets.size());
}

}  // namespace vireloom
