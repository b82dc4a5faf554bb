#include "Mp3Decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Mpg123Handle.h"

namespace vireloom {

// What a file says of its length, read before it is opened for decoding, and how far to believe it.
struct LengthClaims {
    long long audioStart = 0;  // the first frame of audio, past the tags and any header frame
    long long audioEnd = 0;    // past the last, before the tags at the end
    int leadingFrames = 0;     // frames before `audioStart` the decoder plays as audio (silence)
    int bitRate = 0;           // bits per second of the first frame of audio; 0: free format
    long fileRate = 0;
    int samplesPerFrame = 0;
    long headerFrames = 0;     // from a Xing, Info or VBRI header the bytes can hold; 0: none
    bool vbri = false;
    bool infoFrameBelieved = true;
};

namespace {

// The VBRI header sits 32 bytes into its frame's body: "VBRI", version, delay, quality (two bytes
// each), the bytes of audio and the count of frames after it (four bytes each, big-endian).
bool vbriCount(mpg123_handle* mh, unsigned long& frames) {
    unsigned long header = 0;
    unsigned char* body = nullptr;
    size_t bodyBytes = 0;
    if (mpg123_framedata(mh, &header, &body, &bodyBytes) != MPG123_OK || !body || bodyBytes < 32 + 18 ||
        std::memcmp(body + 32, "VBRI", 4) != 0)
        return false;
    const unsigned char* count = body + 32 + 14;
    frames = static_cast<unsigned long>(count[0]) << 24 | static_cast<unsigned long>(count[1]) << 16 |
             static_cast<unsigned long>(count[2]) << 8 | count[3];
    return true;
}

// Reads the file at its own rate, where no count costs a pass over the frames it claims: libmpg123
// says where the audio starts and what a Xing or Info header counts; a VBRI header, which it plays
// as a frame of silence, is read here. A count is believed only when the bytes of audio can hold that
// many frames: no fewer than the smallest frame of this version and rate allows, and, where the bit
// rate is not free, no more than the largest does.
bool readClaims(const std::filesystem::path& file, LengthClaims& claims, std::string* error) {
    auto handle = Mpg123Handle::open(file, {}, error);
    if (!handle) return false;
    mpg123_handle* mh = handle->get();
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    // Reads up to the first audio frame: a file with none is not MP3.
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) {
        if (error) *error = "The file is not MP3 audio.";
        return false;
    }
    claims.audioStart = mpg123_framepos(mh);
    claims.audioEnd = handle->audioEnd(claims.audioStart);
    claims.samplesPerFrame = mpg123_spf(mh);
    unsigned long vbriFrames = 0;
    claims.vbri = vbriCount(mh, vbriFrames);
    // The frame after a VBRI header's is the first of the audio.
    if (claims.vbri) {
        const int next = mpg123_framebyframe_next(mh);
        if (next != MPG123_OK && next != MPG123_NEW_FORMAT) return true;
        claims.leadingFrames = 1;
        claims.audioStart = mpg123_framepos(mh);
    }
    mpg123_frameinfo2 info{};
    if (mpg123_info2(mh, &info) != MPG123_OK || claims.audioStart < 0 || claims.audioEnd <= claims.audioStart ||
        claims.samplesPerFrame <= 0 || info.rate <= 0)
        return true;
    claims.bitRate = info.bitrate * 1000;
    claims.fileRate = info.rate;
    const long long bytes = claims.audioEnd - claims.audioStart;
    const bool mpeg1 = info.version == MPG123_1_0;
    auto frameBytes = [&](long kbps) { return static_cast<double>(claims.samplesPerFrame) / 8 * kbps * 1000 / info.rate; };
    const double smallest = std::max(1.0, std::floor(frameBytes(mpeg1 ? 32 : 8)));
    const double largest = std::ceil(frameBytes(mpeg1 ? 448 : 256)) + 4;
    auto possible = [&](unsigned long long frames) {
        return frames > 0 && static_cast<double>(frames) <= static_cast<double>(bytes) / smallest + 1 &&
               (claims.bitRate == 0 || static_cast<double>(frames) + 1 >= static_cast<double>(bytes) / largest);
    };
    if (claims.vbri) {
        if (possible(vbriFrames)) claims.headerFrames = static_cast<long>(vbriFrames);
        return true;
    }
    // A count from a header does not depend on the size of the file; an estimate from the bytes does.
    auto framesFor = [&](long long size) {
        mpg123_set_filesize(mh, static_cast<off_t>(size));
        return mpg123_framelength(mh);
    };
    const off_t counted = framesFor(bytes);
    if (counted <= 0 || counted != framesFor(2 * bytes + 1)) return true;
    if (possible(static_cast<unsigned long long>(counted))) {
        claims.headerFrames = static_cast<long>(counted);
    } else {
        // Played as a frame of silence, without its count.
        claims.infoFrameBelieved = false;
        claims.leadingFrames = 1;
    }
    return true;
}

}  // namespace

std::unique_ptr<Mp3Decoder> Mp3Decoder::open(const std::filesystem::path& file, int rate, int channels,
                                             std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Mp3Decoder> {
        if (error) *error = why;
        return nullptr;
    };
    LengthClaims claims;
    if (!readClaims(file, claims, error)) return nullptr;
    Mpg123Handle::Options options;
    options.rate = rate;
    options.channels = channels;
    options.gapless = true;
    options.seekIndex = true;
    options.ignoreInfoFrame = !claims.infoFrameBelieved;
    auto handle = Mpg123Handle::open(file, options, error);
    if (!handle) return nullptr;
    long gotRate = 0;
    int gotChannels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle->get(), &gotRate, &gotChannels, &encoding) != MPG123_OK)
        return fail("The file is not MP3 audio.");
    if (gotRate != rate || gotChannels != channels || encoding != MPG123_ENC_SIGNED_16)
        return fail("The MP3 decoder cannot give this output format.");
    std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder(std::move(handle), rate, channels));
    decoder->measureLength(claims);
    return decoder;
}

Mp3Decoder::Mp3Decoder(std::unique_ptr<Mpg123Handle> handle, int rate, int channels)
    : handle_(std::move(handle)), rate_(rate), channels_(channels) {}

Mp3Decoder::~Mp3Decoder() = default;

// libmpg123 takes the length from a Xing or Info header frame (with LAME's encoder delay and padding
// where it is given), which `claims` has found believable or had it ignore. Without one it would
// divide the bytes by the first frame's size, which for a bit rate whose frames are padded in turn
// (104 and 105 bytes) is short of their mean, and count the tags as audio. The length of a constant
// bit rate is its bytes of audio over its bit rate, exactly, and that is the estimate for a variable
// one without a header until the scan; a VBRI header's count is believed where it is possible. The
// library is told the bytes of audio (its estimate for seeks past what it has read), or where a
// header's table of seek positions counts them, the file's size less the tags at its end.
void Mp3Decoder::measureLength(const LengthClaims& claims) {
    mpg123_handle* mh = handle_->get();
    if (claims.audioEnd <= claims.audioStart) return;
    const bool fromInfoFrame = claims.headerFrames > 0 && !claims.vbri;
    mpg123_set_filesize(mh, static_cast<off_t>(fromInfoFrame ? claims.audioEnd
                                                              : claims.audioEnd - claims.audioStart));
    if (fromInfoFrame || claims.fileRate <= 0) return;
    const double perFileSample = static_cast<double>(rate_) / static_cast<double>(claims.fileRate);
    const double leading = static_cast<double>(claims.leadingFrames) * claims.samplesPerFrame;
    if (claims.headerFrames > 0) {
        estimate_ = std::lround((static_cast<double>(claims.headerFrames) * claims.samplesPerFrame + leading) *
                                perFileSample);
    } else if (claims.bitRate > 0) {
        const double seconds = static_cast<double>(claims.audioEnd - claims.audioStart) * 8 / claims.bitRate;
        estimate_ = std::lround(seconds * rate_ + leading * perFileSample);
    }
}

long Mp3Decoder::length() const {
    if (estimate_ > 0 && !scanned_) return estimate_;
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
