#include "Mp3Decoder.h"

#include <mpg123.h>

#include <mutex>

namespace vireloom {

struct Mp3Decoder::Handle {
    mpg123_handle* mh = nullptr;
    ~Handle() {
        if (!mh) return;
        mpg123_close(mh);
        mpg123_delete(mh);
    }
};

namespace {
bool initLibrary() {
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = mpg123_init() == MPG123_OK; });
    return ok;
}
}  // namespace

std::unique_ptr<Mp3Decoder> Mp3Decoder::open(const std::filesystem::path& file, int rate, int channels,
                                             std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Mp3Decoder> {
        if (error) *error = why;
        return nullptr;
    };
    if (!initLibrary()) return fail("The MP3 decoder could not start.");
    int err = MPG123_OK;
    auto handle = std::make_unique<Handle>();
    handle->mh = mpg123_new(nullptr, &err);
    if (!handle->mh) return fail(mpg123_plain_strerror(err));
    mpg123_handle* mh = handle->mh;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
    // Any size of index: a seek anywhere in a long chapter then needs no reading ahead.
    mpg123_param(mh, MPG123_INDEX_SIZE, -1000, 0);
    mpg123_format_none(mh);
    if (mpg123_format(mh, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
        return fail(mpg123_strerror(mh));
    if (mpg123_open(mh, file.c_str()) != MPG123_OK) return fail(mpg123_strerror(mh));
    long gotRate = 0;
    int gotChannels = 0;
    int encoding = 0;
    // Reads up to the first audio frame: a file with none is not MP3.
    if (mpg123_getformat(mh, &gotRate, &gotChannels, &encoding) != MPG123_OK)
        return fail("The file is not MP3 audio.");
    if (gotRate != rate || gotChannels != channels || encoding != MPG123_ENC_SIGNED_16)
        return fail("The MP3 decoder cannot give this output format.");
    return std::unique_ptr<Mp3Decoder>(new Mp3Decoder(std::move(handle), rate, channels));
}

Mp3Decoder::Mp3Decoder(std::unique_ptr<Handle> handle, int rate, int channels)
    : handle_(std::move(handle)), rate_(rate), channels_(channels) {}

Mp3Decoder::~Mp3Decoder() = default;

long Mp3Decoder::length() const {
    const off_t frames = mpg123_length(handle_->mh);
    return frames > 0 ? static_cast<long>(frames) : 0;
}

void Mp3Decoder::scan() { mpg123_scan(handle_->mh); }

std::size_t Mp3Decoder::read(std::int16_t* out, std::size_t frames) {
    const std::size_t bytesPerFrame = sizeof(std::int16_t) * static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    while (done < frames * bytesPerFrame) {
        size_t got = 0;
        const int rc = mpg123_read(handle_->mh, bytes + done, frames * bytesPerFrame - done, &got);
        done += got;
        if (rc == MPG123_NEW_FORMAT) continue;
        if (rc != MPG123_OK) break;
        if (got == 0) break;
    }
    return done / bytesPerFrame;
}

bool Mp3Decoder::seek(long frame) { return mpg123_seek(handle_->mh, frame, SEEK_SET) >= 0; }

}  // namespace vireloom
