#pragma once
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vireloom {

class CompactJsonWriter;

// Every record X is coded by two free functions beside it:
//   void toJson(nlohmann::ordered_json& out, const X& value);  // keys in the record's own order
//   bool fromJson(const nlohmann::json& in, X& out);           // false when the value does not decode
// Both read one key table per record (Models/JsonFields.h), so each key is named once.
// Decoding is strict: a required key that is missing or null fails, an Int takes no 2.5 and no true, a
// Bool takes no 1, a String takes nothing but text; keys a record does not know are ignored.
// Failures are values: nothing here throws to the caller.
//
// A record written often (the library's books) also has
//   bool writeJson(CompactJsonWriter& out, const X& value);  // its compact text, straight from the fields
// which gives the same bytes as toJson followed by CompactJsonWriter::write without building a document
// (false when the value cannot be encoded); encodeJsonText takes it when there is one.

void toJson(nlohmann::ordered_json& out, bool value);
void toJson(nlohmann::ordered_json& out, std::int64_t value);
// Written as the shortest decimal text that reads back to the same 32-bit float.
void toJson(nlohmann::ordered_json& out, float value);
void toJson(nlohmann::ordered_json& out, const std::string& value);

bool writeJson(CompactJsonWriter& out, bool value);
bool writeJson(CompactJsonWriter& out, std::int64_t value);
bool writeJson(CompactJsonWriter& out, float value);
bool writeJson(CompactJsonWriter& out, const std::string& value);

bool fromJson(const nlohmann::json& in, bool& out);
// A JSON integer, or a number with no fractional part, within 64 bits.
bool fromJson(const nlohmann::json& in, std::int64_t& out);
// Any JSON number that fits a 32-bit float.
bool fromJson(const nlohmann::json& in, float& out);
bool fromJson(const nlohmann::json& in, std::string& out);

// Lists are JSON arrays; one failing element fails the whole list.
template <class T>
void toJson(nlohmann::ordered_json& out, const std::vector<T>& list);
template <class T>
bool fromJson(const nlohmann::json& in, std::vector<T>& out);

// Whether a value can be written straight to compact text.
template <class T>
concept WritesJsonText = requires(CompactJsonWriter& out, const T& value) {
    { writeJson(out, value) } -> std::same_as<bool>;
};
template <WritesJsonText T>
bool writeJson(CompactJsonWriter& out, const std::vector<T>& list);

namespace json_coding {

void writeArray(nlohmann::ordered_json& out, std::size_t count,
                const std::function<void(nlohmann::ordered_json& element, std::size_t index)>& write);
// False when `in` is not an array or any element fails.
bool readArray(const nlohmann::json& in, std::size_t& count,
               const std::function<bool(const nlohmann::json& element)>& read);

// Parses UTF-8 JSON text (any top-level value) and hands it to `decode`; false when it is not JSON.
bool parseText(std::string_view text, const std::function<bool(const nlohmann::json& document)>& decode);
// Builds a value and writes it as compact JSON text. Nothing when the value holds a non-finite number
// or text that is not valid UTF-8.
std::optional<std::string> dumpText(const std::function<void(nlohmann::ordered_json& document)>& build);
// Writes a value straight to compact text; nothing when `write` fails.
std::optional<std::string> writeText(const std::function<bool(CompactJsonWriter& out)>& write);
// Writes "[", the elements separated by commas, "]"; false at the first element that fails.
bool writeTextArray(CompactJsonWriter& out, std::size_t count,
                    const std::function<bool(CompactJsonWriter& out, std::size_t index)>& write);

}  // namespace json_coding

template <class T>
void toJson(nlohmann::ordered_json& out, const std::vector<T>& list) {
    json_coding::writeArray(out, list.size(),
                            [&](nlohmann::ordered_json& element, std::size_t i) { toJson(element, list[i]); });
}

template <class T>
bool fromJson(const nlohmann::json& in, std::vector<T>& out) {
    std::vector<T> decoded;
    std::size_t count = 0;
    bool ok = json_coding::readArray(in, count, [&](const nlohmann::json& element) {
        if (decoded.capacity() < count) decoded.reserve(count);
        T value{};
        if (!fromJson(element, value)) return false;
        decoded.push_back(std::move(value));
        return true;
    });
    if (ok) out = std::move(decoded);
    return ok;
}

template <WritesJsonText T>
bool writeJson(CompactJsonWriter& out, const std::vector<T>& list) {
    return json_coding::writeTextArray(out, list.size(),
                                       [&](CompactJsonWriter& writer, std::size_t i) { return writeJson(writer, list[i]); });
}

// A value decoded from a JSON document, or nothing.
template <class T>
std::optional<T> decodeJson(const nlohmann::json& in) {
    T value{};
    if (!fromJson(in, value)) return std::nullopt;
    return value;
}

// A value decoded from JSON text, or nothing (not JSON, or not this type).
template <class T>
std::optional<T> decodeJsonText(std::string_view text) {
    T value{};
    if (!json_coding::parseText(text, [&](const nlohmann::json& document) { return fromJson(document, value); }))
        return std::nullopt;
    return value;
}

// The compact JSON text of a value, or nothing when it cannot be encoded.
template <class T>
std::optional<std::string> encodeJsonText(const T& value) {
    if constexpr (WritesJsonText<T>)
        return json_coding::writeText([&](CompactJsonWriter& out) { return writeJson(out, value); });
    else
        return json_coding::dumpText([&](nlohmann::ordered_json& document) { toJson(document, value); });
}

}  // namespace vireloom
