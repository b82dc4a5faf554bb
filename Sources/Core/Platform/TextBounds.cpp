#include "TextBounds.h"

namespace vireloom {

std::string boundedText(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t cut = limit;
    // Back over continuation bytes (10xxxxxx) to the start of the character the limit falls in.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    std::string out(text.substr(0, cut));
    out += "\u2026 (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace vireloom
