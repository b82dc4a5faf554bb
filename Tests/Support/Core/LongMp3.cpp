/*
 * Builds MP3 files of a chosen length for tests. The frames come from a bundled sample chapter, or
 * are made as silent frames, and repeat until the target duration is reached. They can be
 * interleaved in 50-frame blocks with the frames of a second file, then wrapped in the tags and
 * header frame that an Mp3Layout asks for. parseFrame and audioFrames read frames out of existing
 * bytes, and each tag builder returns one tag as bytes, which writeLongMp3 writes in file order.
 * The ape and lyrics3 string functions return runs of repeated or malformed tags.
 */
#include "LongMp3.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Io/Bundle.h"

namespace vireloom::test {

namespace {

using Bytes = std::vector<unsigned char>;

// Points into the bytes it was parsed from, so that buffer must outlive it. samples / rate gives
// its duration, e.g. 1152 / 44100 s.
struct Frame {
    const Bytes* file = nullptr;
    std::size_t offset = 0;
    std::size_t size = 0;
    int samples = 0;
    int rate = 0;
    const unsigned char* data() const { return file->data() + offset; }
};

// Bit rates in kbps by the header's 4-bit index, for MPEG-1 and for MPEG-2/2.5 layer III. Index 0
// (free format) and index 15 are rejected by parseFrame.
const int kBitRatesV1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
const int kBitRatesV2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// The MPEG audio frame starting at `at`, if one does.
bool parseFrame(const Bytes& d, std::size_t at, Frame& f) {
    if (at + 4 > d.size() || d[at] != 0xFF || (d[at + 1] & 0xE0) != 0xE0) return false;
    const int version = (d[at + 1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (d[at + 1] >> 1) & 3;    // 1: layer III
    const int bitrateIndex = d[at + 2] >> 4;
    const int rateIndex = (d[at + 2] >> 2) & 3;
    const int padding = (d[at + 2] >> 1) & 1;
    // Rejects the reserved version, layers other than III, unusable bit rate indexes and the
    // reserved sample-rate index, so bytes that are not a usable frame end the scan in
    // audioFrames.
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    static const int rates[] = {44100, 48000, 32000};
    const int bitrate = (version == 3 ? kBitRatesV1 : kBitRatesV2)[bitrateIndex] * 1000;
    int rate = rates[rateIndex];
    // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it, so rate index 0 gives 44100, 22050
    // or 11025 Hz.
    if (version == 2) rate /= 2;
    if (version == 0) rate /= 4;
    const int slots = version == 3 ? 144 : 72;
    f.file = &d;
    f.offset = at;
    // Slots × bit rate / rate, rounded down, plus the padding byte. For example, MPEG-1 at 128
    // kbps and 44100 Hz gives 144 × 128000 / 44100 = 417 bytes, or 418 when padded.
    f.size = static_cast<std::size_t>(slots * bitrate / rate + padding);
    f.samples = version == 3 ? 1152 : 576;
    f.rate = rate;
    // A frame running past the end of the bytes is refused. Requiring more than four bytes keeps
    // the scan moving forward.
    return f.size > 4 && at + f.size <= d.size();
}

bool isHeaderFrame(const Frame& f) {
    const auto* begin = f.data();
    for (const char* tag : {"Xing", "Info", "VBRI"})
        if (std::search(begin, begin + f.size, tag, tag + 4) != begin + f.size) return true;
    return false;
}

Bytes readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The audio frames of an MP3 (past its ID3v2 tag, its header frame left out).
std::vector<Frame> audioFrames(const Bytes& d) {
    std::size_t at = 0;
    // The ID3v2 size is four 7-bit bytes counted after the 10-byte header. For example, 00 00 02
    // 01 gives 2 × 128 + 1 = 257, so the audio starts at 267.
    if (d.size() > 10 && std::memcmp(d.data(), "ID3", 3) == 0)
        at = 10 + ((d[6] & 0x7Fu) << 21 | (d[7] & 0x7Fu) << 14 | (d[8] & 0x7Fu) << 7 | (d[9] & 0x7Fu));
    std::vector<Frame> frames;
    Frame f;
    // Frames are read back to back until one fails to parse, so a trailing tag ends the list. Only
    // a header frame found first is dropped.
    while (parseFrame(d, at, f)) {
        if (!(frames.empty() && isHeaderFrame(f))) frames.push_back(f);
        at += f.size;
    }
    return frames;
}

// Overwrites existing bytes, most significant first, so b must already be long enough.
void putBig(Bytes& b, std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
}

void appendLittle(Bytes& b, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void append(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }

// Bytes that look like a compressed picture.
Bytes noise(std::size_t size) {
    // A fixed-seed xorshift sequence, so every run writes the same bytes.
    Bytes b(size);
    std::uint32_t x = 2463534242u;
    for (auto& c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<unsigned char>(x);
    }
    return b;
}

// An ID3v2.3 tag of `size` bytes: a title and a front-cover picture.
Bytes id3v2Tag(std::size_t size) {
    Bytes frames;
    // Each ID3v2.3 frame is a four-character id, a big-endian 4-byte body size, two zero flag
    // bytes, then the body.
    auto addFrame = [&](const char* id, const Bytes& body) {
        append(frames, id);
        Bytes length(4);
        putBig(length, 0, static_cast<std::uint32_t>(body.size()), 4);
        frames.insert(frames.end(), length.begin(), length.end());
        frames.insert(frames.end(), {0, 0});
        frames.insert(frames.end(), body.begin(), body.end());
    };
    Bytes title{0};
    append(title, "Chapter One");
    addFrame("TIT2", title);
    Bytes picture{0};
    append(picture, std::string("image/jpeg\0\x03\0", 13));
    // This is the tag without picture data: 10 bytes of tag header, the title frame, 10 bytes of
    // APIC header and the picture prefix. Noise fills the rest so the tag is exactly size bytes.
    // When size is not above this, no noise is added and the tag comes out larger.
    const std::size_t used = 10 + frames.size() + 10 + picture.size();
    const Bytes data = noise(size > used ? size - used : 0);
    picture.insert(picture.end(), data.begin(), data.end());
    addFrame("APIC", picture);
    Bytes tag{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
    const auto body = static_cast<std::uint32_t>(frames.size());
    // The size excludes the 10-byte tag header and is written as four 7-bit bytes, the form
    // audioFrames reads.
    for (int i = 0; i < 4; ++i) tag[6 + i] = static_cast<unsigned char>((body >> (7 * (3 - i))) & 0x7F);
    tag.insert(tag.end(), frames.begin(), frames.end());
    return tag;
}

// An APEv2 tag of about `size` bytes, header and footer included: a front-cover picture, laid out as
// `layout` says.
Bytes apeTag(std::size_t size, const Mp3Layout& layout) {
    const std::string key = "Cover Art (Front)";
    // Leaves room for a 32-byte header, a 32-byte footer, the item's 8 bytes of length and flags,
    // and the key with its NUL. Below that, a 16-byte value is used. Without a header the tag
    // comes out 32 bytes short.
    const Bytes value = noise(size > 64 + 8 + key.size() + 1 ? size - 64 - 8 - key.size() - 1 : 16);
    Bytes item;
    appendLittle(item, static_cast<std::uint32_t>(value.size()));
    appendLittle(item, 2);  // binary
    append(item, key);
    item.push_back(0);
    item.insert(item.end(), value.begin(), value.end());
    // A 32-byte header or footer: preamble, version, a size counting the items and footer but not
    // the header, item count 1, flags and 8 zero bytes.
    auto headerOrFooter = [&](bool header) {
        Bytes b;
        append(b, "APETAGEX");
        appendLittle(b, 2000);
        appendLittle(b, static_cast<std::uint32_t>(item.size() + 32));  // items and footer
        appendLittle(b, 1);
        appendLittle(b, layout.apeWithoutHeader ? 0 : header ? 0xA0000000u : 0x80000000u);  // has a header; is it
        b.resize(b.size() + 8, 0);
        return b;
    };
    Bytes tag = layout.apeWithoutHeader ? Bytes{} : headerOrFooter(true);
    tag.insert(tag.end(), item.begin(), item.end());
    Bytes footer = headerOrFooter(false);
    // Puts 0x7F in the two high bytes of the footer's size field, which sits at offset 12.
    if (layout.apeSizeBad) footer[14] = footer[15] = 0x7F;
    const auto given = static_cast<std::uint32_t>(item.size() + 32) + static_cast<std::uint32_t>(layout.apeSizeOff);
    // A non-zero apeSizeOff rewrites the whole field as the true size plus that offset, replacing
    // any apeSizeBad change. The header keeps the true size.
    for (int i = 0; i < 4 && layout.apeSizeOff != 0; ++i) footer[12 + i] = static_cast<unsigned char>(given >> (8 * i));
    tag.insert(tag.end(), footer.begin(), footer.end());
    return tag;
}

// An empty APE header (`isHeader`) or footer giving `size`; the flags of both announce the header.
Bytes apeHeaderOrFooter(std::uint32_t size, bool isHeader) {
    Bytes b;
    append(b, "APETAGEX");
    appendLittle(b, 2000);
    appendLittle(b, size);
    appendLittle(b, 0);
    appendLittle(b, isHeader ? 0xA0000000u : 0x80000000u);
    b.resize(b.size() + 8, 0);
    return b;
}

// A Lyrics3v2 tag of about `size` bytes: an indications field and lyrics, then the size of both and
// "LYRICS200".
Bytes lyrics3Tag(std::size_t size) {
    // Zero-pads to count digits, e.g. digits(29, 6) is "000029".
    auto digits = [](std::size_t value, int count) {
        std::string text = std::to_string(value);
        return std::string(static_cast<std::size_t>(count) - text.size(), '0') + text;
    };
    std::string tag = "LYRICSBEGININD0000210";
    std::string lyrics;
    while (lyrics.size() + tag.size() + 8 + 15 < size && lyrics.size() < 99'000) lyrics += "[00:01]La la la\r\n";
    tag += "LYR" + digits(lyrics.size(), 5) + lyrics;
    // The size counts from LYRICSBEGIN through the last field. With no lyrics it is 29, and the
    // whole tag is 44 bytes.
    tag += digits(tag.size(), 6) + "LYRICS200";
    return {tag.begin(), tag.end()};
}

// Silent mono layer III frames at 32 kbps for `rate` (22050: MPEG-2; 44100: MPEG-1), `seconds` long:
// no bits for any granule. A frame's exact share of bytes is not whole; as an encoder does, a frame
// takes the padding byte whenever the bytes written so far fall behind the bit rate.
Bytes madeFrames(int rate, double seconds) {
    const bool mpeg1 = rate >= 32000;
    const int slots = mpeg1 ? 144 : 72;
    const int samples = mpeg1 ? 1152 : 576;
    const long bitRate = 32000;
    const unsigned char header1 = mpeg1 ? 0xFB : 0xF3;  // sync, version, layer III, no CRC
    const auto header2 = static_cast<unsigned char>((mpeg1 ? 1 : 4) << 4);  // 32 kbps, the version's first rate
    // For example, 60 s at 22050 Hz is 60 × 22050 / 576 = 2296.9, which rounds to 2297 frames.
    const long frames = std::lround(seconds * rate / samples);
    Bytes out;
    long behind = 0;  // in units of 1 / rate bytes
    for (long i = 0; i < frames; ++i) {
        // Each frame owes 104 whole bytes plus a remainder carried in behind. At 22050 Hz the
        // remainder is 10800, so frames 1 and 2 take 104 bytes, frame 3 crosses 22050 and takes
        // 105, and 10350 carries over.
        behind += slots * bitRate % rate;
        const bool pad = behind >= rate;
        if (pad) behind -= rate;
        const std::size_t size = static_cast<std::size_t>(slots * bitRate / rate) + (pad ? 1 : 0);
        const std::size_t at = out.size();
        out.resize(at + size, 0);
        out[at] = 0xFF;
        out[at + 1] = header1;
        // Padded frames set the padding bit, so parsers compute the same size. The body stays
        // zero.
        out[at + 2] = static_cast<unsigned char>(header2 | (pad ? 2 : 0));
        out[at + 3] = 0xC4;  // mono, original
    }
    return out;
}

Bytes id3v1Tag() {
    Bytes tag(128, 0);
    std::memcpy(tag.data(), "TAGChapter One", 14);
    tag[127] = 255;  // no genre
    return tag;
}

// CRC-16 (polynomial 0x8005, reflected), as LAME's tag carries.
std::uint16_t crc16(const unsigned char* data, std::size_t size) {
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

// The header frame for `audio`: a frame like its first, with a higher bit rate for room, holding
// silence and the frame count as `kind` gives it (`count`, else the true one).
Bytes headerFrame(Mp3Layout::Header kind, std::optional<std::uint32_t> count, const std::vector<Frame>& audio) {
    // Needs at least one audio frame. The version, channel mode, sample rate and rate bits all
    // come from the first one.
    const unsigned char* first = audio.front().data();
    const int version = (first[1] >> 3) & 3;
    const bool mono = (first[3] >> 6) == 3;
    const int rate = audio.front().rate;
    const int slots = version == 3 ? 144 : 72;
    const int* bitRates = version == 3 ? kBitRatesV1 : kBitRatesV2;
    int index = 1;
    while (index < 14 && slots * bitRates[index] * 1000 / rate < 220) ++index;
    Bytes f(static_cast<std::size_t>(slots * bitRates[index] * 1000 / rate), 0);
    f[0] = 0xFF;
    f[1] = first[1] | 1;  // no CRC
    f[2] = static_cast<unsigned char>(index << 4 | (first[2] & 0x0C));
    f[3] = first[3];
    // Counts this frame itself. The table offsets below are also measured from its start.
    std::size_t audioBytes = f.size();
    for (const auto& fr : audio) audioBytes += fr.size;
    const auto frames = count ? *count : static_cast<std::uint32_t>(audio.size());
    if (kind == Mp3Layout::Header::Vbri) {
        const std::size_t at = 4 + 32;
        std::memcpy(&f[at], "VBRI", 4);
        putBig(f, at + 4, 1, 2);                     // version
        putBig(f, at + 6, 0, 2);                     // delay
        putBig(f, at + 8, 75, 2);                    // quality
        putBig(f, at + 10, static_cast<std::uint32_t>(audioBytes), 4);
        putBig(f, at + 14, frames, 4);
        putBig(f, at + 20, 1, 2);                    // table scale; the table itself is left empty
        putBig(f, at + 22, 2, 2);                    // bytes per table entry
        return f;
    }
    // Placed past the header and the side information, which is 17 or 32 bytes for MPEG-1 and 9 or
    // 17 for MPEG-2/2.5, depending on whether the audio is mono.
    const std::size_t at = 4 + static_cast<std::size_t>(version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    std::memcpy(&f[at], kind == Mp3Layout::Header::Info ? "Info" : "Xing", 4);
    putBig(f, at + 4, 0x0F, 4);  // frames, bytes, table of contents, quality
    putBig(f, at + 8, frames, 4);
    putBig(f, at + 12, static_cast<std::uint32_t>(audioBytes), 4);
    std::size_t offset = f.size();
    std::size_t next = 0;
    // Entry k is the start of the first frame whose index is at least k × N / 100, scaled to 0–255
    // of the byte count. With 200 frames, entry 1 is where frame 2 starts.
    for (std::size_t i = 0; i < audio.size() && next < 100; offset += audio[i].size, ++i)
        while (next < 100 && i >= next * audio.size() / 100)
            f[at + 16 + next++] = static_cast<unsigned char>(std::min<std::size_t>(255, offset * 256 / audioBytes));
    putBig(f, at + 116, 50, 4);
    if (kind == Mp3Layout::Header::XingWithLame) {
        const std::size_t lame = at + 120;
        std::memcpy(&f[lame], "LAME3.100", 9);
        f[lame + 9] = 0x04;                          // revision 0, variable bit rate
        putBig(f, lame + 21, 576 << 12 | 1000, 3);   // encoder delay, padding (samples)
        putBig(f, lame + 28, static_cast<std::uint32_t>(audioBytes), 4);
        // The CRC covers every frame byte before it, so it is written last.
        putBig(f, lame + 34, crc16(f.data(), lame + 34), 2);
    }
    return f;
}

}  // namespace

// Returns the seconds of audio written, not counting the header frame. Returns 0 when the sample
// is missing, no frames parse, the second file does not match, or the stream fails.
double writeLongMp3(const std::filesystem::path& file, double minutes, const Mp3Layout& layout) {
    auto sample = Bundle::main().path("chapter_0", "mp3");
    if (!sample) return 0;
    const Bytes chapter = layout.madeRate > 0 ? madeFrames(layout.madeRate, minutes * 60.0) : readFile(*sample);
    const std::vector<Frame> chapterFrames = audioFrames(chapter);
    const Bytes other = layout.otherBitRate.empty() ? Bytes{} : readFile(layout.otherBitRate);
    const std::vector<Frame> otherFrames = audioFrames(other);
    if (chapterFrames.empty() || (!layout.otherBitRate.empty() && otherFrames.empty())) return 0;
    // The second file must share the sample rate and channel mode (the top two bits of byte 3), so
    // the mixed stream stays one format.
    if (!otherFrames.empty() && (otherFrames.front().rate != chapterFrames.front().rate ||
                                 (otherFrames.front().data()[3] >> 6) != (chapterFrames.front().data()[3] >> 6)))
        return 0;
    // Blocks of 50 frames from each in turn.
    std::vector<Frame> audio;
    const double target = minutes * 60.0;
    double written = 0;
    // Frames are taken cyclically by the overall index n, and the loop stops at the first frame
    // that reaches the target. One minute of 44100 Hz MPEG-1 audio is 2297 frames.
    for (std::size_t n = 0; written < target; ++n) {
        // Even blocks of 50 come from the chapter and odd blocks come from the other file.
        const bool fromOther = !otherFrames.empty() && (n / 50) % 2 == 1;
        const auto& from = fromOther ? otherFrames : chapterFrames;
        audio.push_back(from[n % from.size()]);
        written += static_cast<double>(audio.back().samples) / audio.back().rate;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    auto write = [&](const unsigned char* data, std::size_t size) {
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    };
    auto writeAll = [&](const Bytes& b) { write(b.data(), b.size()); };
    // File order is ID3v2, header frame, audio, Lyrics3, APE, moreTags, then ID3v1 last.
    if (layout.id3v2Bytes > 0) writeAll(id3v2Tag(layout.id3v2Bytes));
    if (layout.header != Mp3Layout::Header::None) writeAll(headerFrame(layout.header, layout.headerFrames, audio));
    for (const auto& f : audio) write(f.data(), f.size);
    if (layout.lyrics3Bytes > 0) writeAll(lyrics3Tag(layout.lyrics3Bytes));
    if (layout.apeBytes > 0) writeAll(apeTag(layout.apeBytes, layout));
    out << layout.moreTags;
    if (layout.id3v1) writeAll(id3v1Tag());
    return out ? written : 0;
}

// Each 64-byte copy is an empty header giving size 32, followed by a footer with 0x7F in its
// size's two high bytes.
std::string apeTagsWithWrongSizes(std::size_t count) {
    Bytes tag = apeHeaderOrFooter(32, true);
    const Bytes footer = apeHeaderOrFooter(0x7F7F0020u, false);
    tag.insert(tag.end(), footer.begin(), footer.end());
    std::string run;
    run.reserve(count * tag.size());
    for (std::size_t i = 0; i < count; ++i) run.append(tag.begin(), tag.end());
    return run;
}

// 32-byte footers with that same oversized field, whose flags announce a header that is not there.
std::string apeFootersAlone(std::size_t count) {
    const Bytes footer = apeHeaderOrFooter(0x7F7F0020u, false);
    std::string run;
    run.reserve(count * footer.size());
    for (std::size_t i = 0; i < count; ++i) run.append(footer.begin(), footer.end());
    return run;
}

std::string apeTags(std::size_t count, std::size_t bytes) {
    const Bytes tag = apeTag(bytes, Mp3Layout{});
    std::string run;
    run.reserve(count * tag.size());
    for (std::size_t i = 0; i < count; ++i) run.append(tag.begin(), tag.end());
    return run;
}

// Half the bytes are 11-byte items and half are headerless footers. Footer i gives itemBytes + 32
// × i, which reaches from its own end back over the earlier footers to the first item. With bytes
// = 1000 this gives 45 items and 15 footers.
std::string apeFootersOverTheSameItems(std::size_t bytes) {
    Bytes item;
    appendLittle(item, 0);  // value size
    appendLittle(item, 0);  // flags
    append(item, "ab");
    item.push_back(0);
    const std::size_t items = bytes / 2 / item.size();
    const std::size_t footers = bytes / 2 / 32;
    Bytes run;
    run.reserve(items * item.size() + footers * 32);
    for (std::size_t i = 0; i < items; ++i) run.insert(run.end(), item.begin(), item.end());
    const std::size_t itemBytes = run.size();
    for (std::size_t i = 1; i <= footers; ++i) {
        append(run, "APETAGEX");
        appendLittle(run, 2000);
        appendLittle(run, static_cast<std::uint32_t>(itemBytes + 32 * i));  // back to the items' start
        appendLittle(run, static_cast<std::uint32_t>(items));
        appendLittle(run, 0);  // no header
        run.resize(run.size() + 8, 0);
    }
    return {run.begin(), run.end()};
}

std::string lyrics3Tags(std::size_t count) {
    // With size 0 no lyrics are added, so each copy is the minimal 44-byte tag.
    const Bytes tag = lyrics3Tag(0);
    std::string run;
    run.reserve(count * tag.size());
    for (std::size_t i = 0; i < count; ++i) run.append(tag.begin(), tag.end());
    return run;
}

}  // namespace vireloom::test
