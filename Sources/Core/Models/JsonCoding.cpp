/*
 * Holds the scalar JSON coders and the json_coding helpers that the model field tables build on.
 * Every type is written either into a document (toJson, dumpText) or directly as compact text
 * (writeJson, writeText). Both paths pass floats through shortestDouble and end in
 * CompactJsonWriter, so they produce the same bytes. Readers check the JSON type before taking a
 * value and return false instead of coercing.
 */
#include "JsonCoding.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include "CompactJsonWriter.h"
#include "Io/JsonText.h"
#include "JsonFields.h"

namespace vireloom {

using nlohmann::json;
using nlohmann::ordered_json;

void toJson(ordered_json& out, bool value) { out = value; }

void toJson(ordered_json& out, std::int64_t value) { out = value; }

namespace {

// The shortest text of the float, read as a double, is written by the JSON library as that same
// shortest text: 0.7f becomes 0.7, not 0.699999988079071. A non-finite value is kept as it is, so that
// writing the text refuses it (JSON has no such number).
double shortestDouble(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = value;
    // If to_chars fails, shortest keeps the plain widening. For 0.1f the parsed double is 0.1
    // rather than 0.10000000149011612.
    if (ec == std::errc()) std::from_chars(buffer, end, shortest);
    return shortest;
}

}  // namespace

void toJson(ordered_json& out, float value) { out = shortestDouble(value); }

void toJson(ordered_json& out, const std::string& value) { out = value; }

bool writeJson(CompactJsonWriter& out, bool value) {
    out.boolean(value);
    return true;
}

bool writeJson(CompactJsonWriter& out, std::int64_t value) {
    out.integer(value);
    return true;
}

// This uses the same shortestDouble as toJson(float), so a record gives the same digits through
// either path; number() refuses infinity and NaN.
bool writeJson(CompactJsonWriter& out, float value) { return out.number(shortestDouble(value)); }

bool writeJson(CompactJsonWriter& out, const std::string& value) { return out.text(value); }

bool fromJson(const json& in, bool& out) {
    if (!in.is_boolean()) return false;
    out = in.get<bool>();
    return true;
}

bool fromJson(const json& in, std::int64_t& out) {
    switch (in.type()) {
    case json::value_t::number_integer:
        out = in.get<std::int64_t>();
        return true;
    case json::value_t::number_unsigned: {
        auto u = in.get<std::uint64_t>();
        // Values above INT64_MAX, such as 9223372036854775808, are refused rather than wrapped.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(u);
        return true;
    }
    case json::value_t::number_float: {
        double d = in.get<double>();
        // 2.0 is a whole number and decodes; 2.5 does not. 2^63 itself is out of range.
        if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return false;
        // The range and wholeness checks above keep this cast within int64 and exact.
        out = static_cast<std::int64_t>(d);
        return true;
    }
    default:
        return false;
    }
}

// Accepts any JSON number kind, reads it as a double, then narrows it. Precision loss, such as
// 0.1, is accepted silently.
bool fromJson(const json& in, float& out) {
    if (!in.is_number()) return false;
    double d = in.get<double>();
    float f = static_cast<float>(d);
    // Refuses a double that is finite but too large for float: 1e39 becomes infinity when
    // narrowed.
    if (!std::isfinite(d) || !std::isfinite(f)) return false;
    out = f;
    return true;
}

bool fromJson(const json& in, std::string& out) {
    if (!in.is_string()) return false;
    out = in.get_ref<const std::string&>();
    return true;
}

namespace json_coding {

void writeArray(ordered_json& out, std::size_t count,
                const std::function<void(ordered_json& element, std::size_t index)>& write) {
    out = ordered_json::array();
    auto& array = out.get_ref<ordered_json::array_t&>();
    // Sizes the array to count null elements first, so each write(array[i], i) fills its slot in
    // place and the references stay put.
    array.resize(count);
    for (std::size_t i = 0; i < count; ++i) write(array[i], i);
}

bool readArray(const json& in, std::size_t& count, const std::function<bool(const json& element)>& read) {
    if (!in.is_array()) return false;
    // count is set before any element is read, so it is already the full length even when a later
    // element fails and false is returned.
    count = in.size();
    for (const auto& element : in)
        if (!read(element)) return false;
    return true;
}

bool parseText(std::string_view text, const std::function<bool(const json& document)>& decode) {
    // The parser refuses malformed UTF-8 inside strings, anything after the value, and deep nesting.
    json document = JsonText::parse(text);
    // A discarded document marks a failed parse, and decode is never called for it.
    if (document.is_discarded()) return false;
    return decode(document);
}

std::optional<std::string> dumpText(const std::function<void(ordered_json& document)>& build) {
    ordered_json document;
    build(document);
    // Returns nothing when the built document holds a non-finite number or invalid UTF-8.
    return CompactJsonWriter::write(document);
}

std::optional<std::string> writeText(const std::function<bool(CompactJsonWriter& out)>& write) {
    std::string text;
    CompactJsonWriter writer(text);
    // On failure the partly written text is dropped, so a caller never sees half a record.
    if (!write(writer)) return std::nullopt;
    return text;
}

bool writeTextArray(CompactJsonWriter& out, std::size_t count,
                    const std::function<bool(CompactJsonWriter& out, std::size_t index)>& write) {
    out.put('[');
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) out.put(',');
        // A failing element returns at once with no closing bracket; the surrounding writer's
        // false result tells the caller to discard the text.
        if (!write(out, i)) return false;
    }
    out.put(']');
    return true;
}

ordered_json& beginObject(ordered_json& out) {
    // Replaces whatever out held with an empty object, which member writes then fill.
    out = ordered_json::object();
    return out;
}

// operator[] adds the key with a null value when it is absent, and returns a reference for the
// caller to fill.
ordered_json& memberSlot(ordered_json& object, const char* key) { return object[key]; }

bool isObject(const json& in) { return in.is_object(); }

const json* findMember(const json& object, const char* key) {
    auto it = object.find(key);
    // Returns null when the key is absent, and also for a non-object, whose find yields end().
    return it == object.end() ? nullptr : &*it;
}

bool isNull(const json& value) { return value.is_null(); }

}  // namespace json_coding
}  // namespace vireloom
