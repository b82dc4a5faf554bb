/*
 * Checks whether a downloaded file is chapter audio in two ways. The first decodes its first MPEG
 * frames through mpg123 with a short resync limit. The second refuses a declared text or XHTML
 * content type.
 */
#include "AudioProbe.h"

#include <mpg123.h>

#include <algorithm>
#include <cctype>

#include "Mpg123Handle.h"

namespace vireloom {

bool AudioProbe::decodesAsAudio(const std::filesystem::path& file, int frames) {
    Mpg123Handle::Options options;
    // Audio starts at once (after its tags); a long search for a frame header means it is not audio.
    options.resyncLimit = 4096;
    auto handle = Mpg123Handle::open(file, options);
    if (!handle) return false;
    int decoded = 0;
    // The step cap bounds loops that yield no sound: with frames 4, at most 24 calls are made. Any
    // mpg123 error fails the file.
    for (int step = 0; decoded < frames && step < 4 * frames + 8; ++step) {
        off_t frame = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int rc = mpg123_decode_frame(handle->get(), &frame, &audio, &bytes);
        if (rc == MPG123_NEW_FORMAT) continue;
        if (rc == MPG123_DONE) break;
        if (rc != MPG123_OK) return false;
        if (bytes > 0) ++decoded;
    }
    return decoded > 0;
}

bool AudioProbe::acceptableContentType(const std::optional<std::string>& contentType) {
    if (!contentType) return true;
    std::string type = *contentType;
    // Parameters after ';' are cut, then spaces and case, so " Text/HTML; charset=utf-8" becomes
    // "text/html" and is refused.
    type = type.substr(0, type.find(';'));
    type.erase(std::remove_if(type.begin(), type.end(), [](unsigned char c) { return std::isspace(c); }), type.end());
    std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
    return type.rfind("text/", 0) != 0 && type != "application/xhtml+xml";
}

}  // namespace vireloom
