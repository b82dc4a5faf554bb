#include "Models/CompactJsonWriter.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vireloom {

namespace {

using nlohmann::ordered_json;

// Length of the well-formed UTF-8 sequence at `at` (a lead byte of 0x80 or more), or 0 when it is not
// one: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8Sequence(const unsigned char* at, const unsigned char* end) {
    const unsigned char lead = at[0];
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - at) < length) return 0;
    if (at[1] < low || at[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (at[i] < 0x80 || at[i] > 0xBF) return 0;
    return length;
}

bool plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

// The end of the run of plain bytes that starts at `at`. Eight bytes are looked at together: a word
// holds no control character, quote, backslash or byte of 0x80 or more when none of these tests sets
// a high bit (each is exact about whether some byte matches, which is all that is asked).
const unsigned char* plainRun(const unsigned char* at, const unsigned char* end) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    while (end - at >= 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        const std::uint64_t quotes = word ^ (ones * '"'), backslashes = word ^ (ones * '\\');
        const std::uint64_t below20 = (word - ones * 0x20) & ~word;
        const std::uint64_t found = below20 | ((quotes - ones) & ~quotes) | ((backslashes - ones) & ~backslashes) | word;
        if (found & highs) break;
        at += 8;
    }
    while (at < end && plain(*at)) ++at;
    return at;
}

}  // namespace

std::optional<std::string> CompactJsonWriter::write(const ordered_json& document) {
    std::string out;
    CompactJsonWriter writer(out);
    if (!writer.value(document)) return std::nullopt;
    return out;
}

bool CompactJsonWriter::value(const ordered_json& node) {
    switch (node.type()) {
    case ordered_json::value_t::object: {
        out_ += '{';
        bool first = true;
        for (const auto& [key, member] : node.items()) {
            if (!first) out_ += ',';
            first = false;
            if (!text(key)) return false;
            out_ += ':';
            if (!value(member)) return false;
        }
        out_ += '}';
        return true;
    }
    case ordered_json::value_t::array: {
        out_ += '[';
        bool first = true;
        for (const auto& element : node) {
            if (!first) out_ += ',';
            first = false;
            if (!value(element)) return false;
        }
        out_ += ']';
        return true;
    }
    case ordered_json::value_t::string:
        return text(node.get_ref<const std::string&>());
    case ordered_json::value_t::number_float:
        // The library would write a non-finite number as null; refuse it instead.
        if (!std::isfinite(node.get<double>())) return false;
        out_ += node.dump();
        return true;
    default:
        // Numbers, booleans, null: the library's own spelling.
        out_ += node.dump();
        return true;
    }
}

void CompactJsonWriter::integer(std::int64_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out_.append(buffer, end);
}

bool CompactJsonWriter::number(double value) {
    if (!std::isfinite(value)) return false;
    // The library's own spelling of a double (shortest round trip, "1.0", "1e+20"), so that both ways of
    // writing a record give the same bytes.
    out_ += ordered_json(value).dump();
    return true;
}

bool CompactJsonWriter::text(std::string_view value) {
    const auto* at = reinterpret_cast<const unsigned char*>(value.data());
    const auto* end = at + value.size();
    out_.reserve(out_.size() + value.size() + 2);
    out_ += '"';
    while (at < end) {
        const auto* run = at;
        at = plainRun(at, end);
        out_.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(at - run));
        if (at == end) break;
        const unsigned char c = *at;
        if (c >= 0x80) {
            const std::size_t length = utf8Sequence(at, end);
            if (length == 0) return false;
            out_.append(reinterpret_cast<const char*>(at), length);
            at += length;
            continue;
        }
        switch (c) {
        case '"': out_ += "\\\""; break;
        case '\\': out_ += "\\\\"; break;
        case '\b': out_ += "\\b"; break;
        case '\f': out_ += "\\f"; break;
        case '\n': out_ += "\\n"; break;
        case '\r': out_ += "\\r"; break;
        case '\t': out_ += "\\t"; break;
        default: {
            static constexpr char hex[] = "0123456789abcdef";
            out_ += "\\u00";
            out_ += hex[c >> 4];
            out_ += hex[c & 0xF];
        }
        }
        ++at;
    }
    out_ += '"';
    return true;
}

}  // namespace vireloom
