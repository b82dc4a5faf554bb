#include "AudioProbe.h"

#include <mpg123.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace vireloom {

bool AudioProbe::decodesAsAudio(const std::filesystem::path& file, int frames) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return false;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Audio starts at once (after its tags); a long search for a frame header means it is not audio.
    mpg123_param(mh, MPG123_RESYNC_LIMIT, 4096, 0);
    int decoded = 0;
    bool failed = false;
    if (mpg123_open(mh, file.c_str()) == MPG123_OK) {
        for (int step = 0; decoded < frames && step < 4 * frames + 8; ++step) {
            off_t frame = 0;
            unsigned char* audio = nullptr;
            size_t bytes = 0;
            const int rc = mpg123_decode_frame(mh, &frame, &audio, &bytes);
            if (rc == MPG123_NEW_FORMAT) continue;
            if (rc == MPG123_DONE) break;
            if (rc != MPG123_OK) {
                failed = true;
                break;
            }
            if (bytes > 0) ++decoded;
        }
        mpg123_close(mh);
    } else {
        failed = true;
    }
    mpg123_delete(mh);
    return !failed && decoded > 0;
}

bool AudioProbe::acceptableContentType(const std::optional<std::string>& contentType) {
    if (!contentType) return true;
    std::string type = *contentType;
    type = type.substr(0, type.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type.rfind("text/", 0) != 0 && type != "application/xhtml+xml";
}

}  // namespace vireloom
