#pragma once
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vireloom {

// JSON text that comes from outside the process (replies, stored records, configuration documents)
// is read only through here. Nesting deeper than kMaxDepth arrays and objects is refused before
// the parser sees it, so nothing recursive (copying, comparing, writing the value out) ever meets
// unbounded depth.
struct JsonText {
    static constexpr int kMaxDepth = 128;

    // True when no array or object in `text` opens deeper than `maxDepth` levels. Looks only at
    // brackets outside strings; says nothing about whether the text is JSON.
    static bool withinDepth(std::string_view text, int maxDepth = kMaxDepth);

    // The value of `text` (any top-level value), or a discarded value when it is not JSON (also:
    // not UTF-8, a NUL byte anywhere, something after the value) or nests deeper than kMaxDepth. A
    // UTF-8 byte order mark before the value is passed over.
    static nlohmann::json parse(std::string_view text);

    // `text` without the UTF-8 byte order mark it may start with.
    static std::string_view withoutByteOrderMark(std::string_view text);

    // The members of a JSON object as the exact text each value was received in (whitespace
    // around it trimmed), keys decoded, in document order. Nothing when `text` is not a JSON
    // object within the depth limit.
    static std::optional<std::vector<std::pair<std::string, std::string>>> objectMembers(std::string_view text);
};

}  // namespace vireloom
