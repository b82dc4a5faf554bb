#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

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
    std::filesystem::path otherBitRate{};
    // The header frame before the audio that gives its frame count: LAME's "Info" (constant bit
    // rate) or "Xing" (variable), the latter also with LAME's encoder delay and padding, or a VBRI one.
    enum class Header { None, Info, Xing, XingWithLame, Vbri };
    Header header = Header::None;
    // The frame count the header frame gives; none: the true one.
    std::optional<std::uint32_t> headerFrames{};
    // Silent mono frames at 32 kbps made for this sample rate (22050 or 44100) instead of the bundled
    // chapter's, padded as an encoder pads them: their sizes alternate (104 and 105 bytes). 0: none.
    int madeRate = 0;
    // A Lyrics3v2 tag of about this many bytes after the audio (and an APE tag); 0: none.
    std::size_t lyrics3Bytes = 0;
    // The APE tag's footer gives a size larger than the file.
    bool apeSizeBad = false;
    // The APE tag has no header, and its footer's flags say so.
    bool apeWithoutHeader = false;
    // Added to the size the APE tag's footer gives.
    std::int32_t apeSizeOff = 0;
    // Bytes after the tags above, before the ID3v1 tag (one of the runs below, say).
    std::string moreTags{};
};

// `count` empty APE tags, each a header and a footer that gives a size larger than any file.
std::string apeTagsWithWrongSizes(std::size_t count);
// `count` APE footers that each announce a header and give a size larger than any file, with no header.
std::string apeFootersAlone(std::size_t count);
// `count` Lyrics3v2 tags, each an indications field and no lyrics.
std::string lyrics3Tags(std::size_t count);
// `count` APE tags, each a header, a front-cover picture and a footer, of about `bytes` bytes each.
std::string apeTags(std::size_t count, std::size_t bytes);
// About `bytes` bytes: APE items with a two-letter key and no value, then as many bytes of footers
// without a header that each give the size back to the items' start and their count. The items end at
// the first footer; every other footer's fields agree with themselves but not with the items.
std::string apeFootersOverTheSameItems(std::size_t bytes);

// Writes an MP3 of about `minutes` minutes to `file` by repeating the audio frames of a bundled chapter
// (its tags and header frame left out) or made ones, laid out as `layout` says: by default no tags and no header
// frame, so a decoder has to find the length by itself. Returns the length of the audio frames written
// in seconds, 0 when a sample cannot be read.
double writeLongMp3(const std::filesystem::path& file, double minutes, const Mp3Layout& layout = {});

}  // namespace vireloom::test
