#include "JsonText.h"

#include <nlohmann/json.hpp>

namespace vireloom {

bool JsonText::withinDepth(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;  // the escaped character cannot end the string
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > maxDepth) return false;
            break;
        case ']':
        case '}':
            if (depth > 0) --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

std::string_view JsonText::withoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    return text.starts_with(kMark) ? text.substr(kMark.size()) : text;
}

nlohmann::json JsonText::parse(std::string_view text) {
    // The parser takes a NUL byte for the end of its input and would not look at what follows; JSON
    // has no place for one (inside a string it must be escaped), so the text is no JSON.
    if (text.find('\0') != std::string_view::npos || !withinDepth(text))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    // One mark, as a file saved by an editor starts; the parser would pass over a second one too.
    text = withoutByteOrderMark(text);
    if (withoutByteOrderMark(text).size() != text.size()) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of the value that starts at `i` in text already known to be valid JSON: the closing
// quote or bracket, or the end of a bare word or number.
std::size_t valueEnd(std::string_view text, std::size_t i) {
    int depth = 0;
    bool inString = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') {
                inString = false;
                if (depth == 0) return i + 1;
            }
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') ++depth;
        else if (c == ']' || c == '}') {
            if (depth == 0) return i;  // the enclosing object ends: a bare value ended before it
            if (--depth == 0) return i + 1;
        } else if (depth == 0 && (c == ',' || isSpace(c))) return i;
    }
    return i;
}

std::size_t skipSpace(std::string_view text, std::size_t i) {
    while (i < text.size() && isSpace(text[i])) ++i;
    return i;
}

}  // namespace

std::optional<std::vector<std::pair<std::string, std::string>>> JsonText::objectMembers(std::string_view text) {
    // Validated whole first, so the walk below only has to find where each member lies.
    if (!parse(text).is_object()) return std::nullopt;
    text = withoutByteOrderMark(text);
    std::vector<std::pair<std::string, std::string>> members;
    std::size_t i = skipSpace(text, 0) + 1;  // past '{'
    while (true) {
        i = skipSpace(text, i);
        if (i >= text.size() || text[i] == '}') break;
        if (text[i] == ',') {
            ++i;
            continue;
        }
        const std::size_t keyEnd = valueEnd(text, i);
        auto key = nlohmann::json::parse(text.substr(i, keyEnd - i), nullptr, false);
        if (!key.is_string()) return std::nullopt;
        i = skipSpace(text, keyEnd);
        if (i >= text.size() || text[i] != ':') return std::nullopt;
        i = skipSpace(text, i + 1);
        const std::size_t end = valueEnd(text, i);
        members.emplace_back(key.get<std::string>(), std::string(text.substr(i, end - i)));
        i = end;
    }
    return members;
}

}  // namespace vireloom
