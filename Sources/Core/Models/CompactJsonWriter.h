#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vireloom {

// Writes a document as compact JSON text, byte for byte what the JSON library's own dump writes
// (no ASCII escaping, strict UTF-8), several times faster on long texts: runs of plain characters
// are copied whole instead of being decoded one byte at a time. Nothing when the document holds a
// non-finite number or text that is not valid UTF-8. The documents are the app's own records, whose
// nesting is a handful of levels.
//
// A record can also be written piece by piece, straight from its fields, with no document in between
// (see writeJson in Models/JsonCoding.h): the pieces spell values exactly as write() does.
class CompactJsonWriter {
public:
    static std::optional<std::string> write(const nlohmann::ordered_json& document);

    // Appends to `out`.
    explicit CompactJsonWriter(std::string& out) : out_(out) {}
    // Punctuation: { } [ ] , :
    void put(char c) { out_ += c; }
    // A JSON string; false (with part of it written) when the text is not valid UTF-8.
    bool text(std::string_view value);
    void integer(std::int64_t value);
    // A number as the JSON library spells it; false when it is not finite.
    bool number(double value);
    void boolean(bool value) { out_ += value ? "true" : "false"; }
    // Text this writer (or one like it) has already written, appended as it is.
    void written(std::string_view text) { out_ += text; }

private:
    bool value(const nlohmann::ordered_json& node);

    std::string& out_;
};

}  // namespace vireloom
