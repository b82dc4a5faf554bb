#pragma once
#include <cstddef>
#include <filesystem>

namespace vireloom::test {

// What surrounds and makes up the audio of a written MP3.
struct Mp3Layout {
    // An ID3v2 tag of about this many bytes before the audio, most of it a picture; 0: none.
    std::size_t id3v2Bytes = 0;
    // An APE tag of about this many bytes after the audio; 0: none.
    std::size_t apeBytes = 0;
    // An ID3v1 tag at the very end.
    bool id3v1 = false;
    // An MP3 at the same sample rate and channel count with another bit rate: blocks of its frames
    // alternate with the bundled chapter's, for a variable bit rate. Empty: the chapter's alone.
    std::filesystem::path otherBitRate;
    // The header frame before the audio that gives its frame count: LAME's "Info" (constant bit
    // rate) or "Xing" (variable), the latter also with LAME's encoder delay and padding, or a VBRI one.
    enum class Header { None, Info, Xing, XingWithLame, Vbri };
    Header header = Header::None;
};

// Writes an MP3 of about `minutes` minutes to `file` by repeating the audio frames of a bundled chapter
// (its tags and header frame left out), laid out as `layout` says: by default no tags and no header
// frame, so a decoder has to find the length by itself. Returns the length of the audio frames written
// in seconds, 0 when a sample cannot be read.
double writeLongMp3(const std::filesystem::path& file, double minutes, const Mp3Layout& layout = {});

}  // namespace vireloom::test
