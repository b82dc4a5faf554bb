#include "LongMp3.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Io/Bundle.h"

namespace vireloom::test {

namespace {

struct Frame {
    std::size_t offset = 0;
    std::size_t size = 0;
    int samples = 0;
    int rate = 0;
};

// The MPEG audio frame starting at `at`, if one does.
bool parseFrame(const std::vector<unsigned char>& d, std::size_t at, Frame& f) {
    if (at + 4 > d.size() || d[at] != 0xFF || (d[at + 1] & 0xE0) != 0xE0) return false;
    const int version = (d[at + 1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (d[at + 1] >> 1) & 3;    // 1: layer III
    const int bitrateIndex = d[at + 2] >> 4;
    const int rateIndex = (d[at + 2] >> 2) & 3;
    const int padding = (d[at + 2] >> 1) & 1;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return false;
    static const int v1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int v2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int rates[] = {44100, 48000, 32000};
    const int bitrate = (version == 3 ? v1 : v2)[bitrateIndex] * 1000;
    int rate = rates[rateIndex];
    if (version == 2) rate /= 2;
    if (version == 0) rate /= 4;
    const int slots = version == 3 ? 144 : 72;
    f.offset = at;
    f.size = static_cast<std::size_t>(slots * bitrate / rate + padding);
    f.samples = version == 3 ? 1152 : 576;
    f.rate = rate;
    return f.size > 4 && at + f.size <= d.size();
}

bool isHeaderFrame(const std::vector<unsigned char>& d, const Frame& f) {
    const auto* begin = d.data() + f.offset;
    for (const char* tag : {"Xing", "Info", "VBRI"})
        if (std::search(begin, begin + f.size, tag, tag + 4) != begin + f.size) return true;
    return false;
}

}  // namespace

double writeLongMp3(const std::filesystem::path& file, double minutes) {
    auto sample = Bundle::main().path("chapter_0", "mp3");
    if (!sample) return 0;
    std::ifstream in(*sample, std::ios::binary);
    const std::vector<unsigned char> d{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t at = 0;
    if (d.size() > 10 && std::memcmp(d.data(), "ID3", 3) == 0)
        at = 10 + ((d[6] & 0x7Fu) << 21 | (d[7] & 0x7Fu) << 14 | (d[8] & 0x7Fu) << 7 | (d[9] & 0x7Fu));
    std::vector<Frame> frames;
    Frame f;
    while (parseFrame(d, at, f)) {
        if (!(frames.empty() && isHeaderFrame(d, f))) frames.push_back(f);
        at += f.size;
    }
    if (frames.empty()) return 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const double target = minutes * 60.0;
    double written = 0;
    while (written < target) {
        for (const auto& fr : frames) {
            out.write(reinterpret_cast<const char*>(d.data() + fr.offset), static_cast<std::streamsize>(fr.size));
            written += static_cast<double>(fr.samples) / fr.rate;
            if (written >= target) break;
        }
    }
    return out ? written : 0;
}

}  // namespace vireloom::test
