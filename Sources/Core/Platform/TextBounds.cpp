#include "TextBounds.h"

#include <algorithm>
#include <charconv>

namespace vireloom {

namespace {

constexpr std::string_view kEllipsis = "\u2026 (";
constexpr std::string_view kBytes = " bytes)";

// A text this function cut ends with "… (<length> bytes)": where that mark starts and the length it
// gives, so that cutting such a text again keeps saying how long the original was.
bool findMark(std::string_view text, std::size_t& markAt, std::size_t& length) {
    if (!text.ends_with(kBytes)) return false;
    const std::size_t digitsEnd = text.size() - kBytes.size();
    std::size_t digitsAt = digitsEnd;
    while (digitsAt > 0 && text[digitsAt - 1] >= '0' && text[digitsAt - 1] <= '9') --digitsAt;
    if (digitsAt == digitsEnd || digitsAt < kEllipsis.size()) return false;
    if (text.substr(digitsAt - kEllipsis.size(), kEllipsis.size()) != kEllipsis) return false;
    if (std::from_chars(text.data() + digitsAt, text.data() + digitsEnd, length).ec != std::errc()) return false;
    markAt = digitsAt - kEllipsis.size();
    return true;
}

}  // namespace

std::string boundedText(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t length = text.size(), markAt = 0;
    if (findMark(text, markAt, length)) text = text.substr(0, markAt);
    std::size_t cut = std::min(limit, text.size());
    // Back over continuation bytes (10xxxxxx) to the start of the character the limit falls in.
    while (cut > 0 && cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    std::string out(text.substr(0, cut));
    out += kEllipsis;
    out += std::to_string(length);
    out += kBytes;
    return out;
}

}  // namespace vireloom
