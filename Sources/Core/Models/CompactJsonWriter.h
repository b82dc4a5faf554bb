#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace vireloom {

// Writes a document as compact JSON text, byte for byte what the JSON library's own dump writes
// (no ASCII escaping, strict UTF-8), several times faster on long texts: runs of plain characters
// are copied whole instead of being decoded one byte at a time. Nothing when the document holds a
// non-finite number or text that is not valid UTF-8. The documents are the app's own records, whose
// nesting is a handful of levels.
class CompactJsonWriter {
public:
    static std::optional<std::string> write(const nlohmann::ordered_json& document);

private:
    explicit CompactJsonWriter(std::string& out) : out_(out) {}
    bool value(const nlohmann::ordered_json& node);
    bool text(const std::string& value);

    std::string& out_;
};

}  // namespace vireloom
