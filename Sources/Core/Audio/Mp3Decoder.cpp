#include "Mp3Decoder.h"

#include <mpg123.h>

#include <cmath>
#include <cstring>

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
    std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder(std::move(handle), rate, channels));
    decoder->measureLength();
    return decoder;
}

Mp3Decoder::Mp3Decoder(std::unique_ptr<Mpg123Handle> handle, int rate, int channels)
    : handle_(std::move(handle)), rate_(rate), channels_(channels) {}

Mp3Decoder::~Mp3Decoder() = default;

// libmpg123 takes the length from a Xing or Info header frame (with LAME's encoder delay and padding
// where it is given). Without one it divides the size of the file by the bytes per frame of the first
// frame, counting the tags as audio: a cover picture in an ID3v2 tag would add seconds to a chapter
// until the scan. It is told the bytes of audio alone, from the first frame to the tags at the
// end, which gives a constant bit rate's length to within a frame. A length from a header does not
// depend on them; there the library keeps the file's own size, against which it reads the header's
// table of seek positions. A VBRI header, which the library plays as a frame of silence, gives the
// frame count too.
void Mp3Decoder::measureLength() {
    mpg123_handle* mh = handle_->get();
    const long long end = handle_->audioEnd();
    const long long start = mpg123_framepos(mh);  // the first audio frame, read by `open`
    if (start < 0 || end <= start) return;
    // In MPEG frames: a length in output frames costs a pass over every frame when resampling.
    auto framesFor = [&](long long audioBytes) {
        mpg123_set_filesize(mh, static_cast<off_t>(audioBytes));
        return mpg123_framelength(mh);
    };
    if (framesFor(end) == framesFor(end - start)) {
        mpg123_set_filesize(mh, static_cast<off_t>(end));
        return;
    }
    // The VBRI header sits 32 bytes into the first frame's body: "VBRI", version, delay, quality (two
    // bytes each), the bytes of audio and the count of frames after it (four bytes each, big-endian).
    unsigned long header = 0;
    unsigned char* body = nullptr;
    size_t bodyBytes = 0;
    if (mpg123_framedata(mh, &header, &body, &bodyBytes) != MPG123_OK || !body || bodyBytes < 32 + 18 ||
        std::memcmp(body + 32, "VBRI", 4) != 0)
        return;
    const unsigned char* count = body + 32 + 14;
    const unsigned long frames = static_cast<unsigned long>(count[0]) << 24 | static_cast<unsigned long>(count[1]) << 16 |
                                 static_cast<unsigned long>(count[2]) << 8 | count[3];
    const double secondsPerFrame = mpg123_tpf(mh);
    if (frames > 0 && secondsPerFrame > 0)
        vbriLength_ = std::lround(static_cast<double>(frames + 1) * secondsPerFrame * rate_);
}

long Mp3Decoder::length() const {
    if (vbriLength_ > 0 && !scanned_) return vbriLength_;
    const off_t frames = mpg123_length(handle_->get());
    return frames > 0 ? static_cast<long>(frames) : 0;
}

bool Mp3Decoder::scan() {
    handle_->setHoldable(true);
    const bool ok = mpg123_scan(handle_->get()) == MPG123_OK;
    handle_->setHoldable(false);
    // A scan cut short counts the frames it got to as if they were all: that length is no answer.
    scanned_ = ok && !handle_->interrupted();
    return scanned_;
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
