#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace vireloom {

// Tells whether a downloaded file really is chapter audio before anything keeps it.
struct AudioProbe {
    // True when the file decodes as MPEG audio: its first frames (up to `frames`) decode without
    // error, at least one of them.
    static bool decodesAsAudio(const std::filesystem::path& file, int frames = 4);
    // False for a declared text or HTML type (a login or error page); an absent type is allowed.
    static bool acceptableContentType(const std::optional<std::string>& contentType);
};

}  // namespace vireloom
