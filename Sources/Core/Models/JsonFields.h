#pragma once
// The key table of a record and the two functions that read and write a record through it. Only the
// record sources in Models include this; everyone else sees the records' toJson/fromJson.
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Models/CompactJsonWriter.h"
#include "Models/JsonCoding.h"

namespace vireloom::json_coding {

// One JSON key and the member it holds. A std::optional member is optional: absent when the key is
// missing or null, and then not written at all. Every other member is required.
template <class Record, class Member>
struct Field {
    const char* key;
    Member Record::*member;
};

template <class Record, class Member>
constexpr Field<Record, Member> field(const char* key, Member Record::*member) {
    return {key, member};
}

// A record's keys in the order they are written.
template <class... Fields>
constexpr std::tuple<Fields...> fields(Fields... each) {
    return {each...};
}

// A record whose keys also have enum names keeps one {name, key} list; its table and its lookups read it.
template <class Name, std::size_t N>
constexpr const char* keyText(const std::pair<Name, const char*> (&keys)[N], Name name) {
    for (const auto& [each, text] : keys)
        if (each == name) return text;
    return "";
}

template <class Name, std::size_t N>
constexpr std::optional<Name> keyName(const std::pair<Name, const char*> (&keys)[N], std::string_view text) {
    for (const auto& [each, eachText] : keys)
        if (text == eachText) return each;
    return std::nullopt;
}

// Object access that needs the full JSON library, kept out of this header.
nlohmann::ordered_json& beginObject(nlohmann::ordered_json& out);
nlohmann::ordered_json& memberSlot(nlohmann::ordered_json& object, const char* key);
bool isObject(const nlohmann::json& in);
// Null when the key is missing.
const nlohmann::json* findMember(const nlohmann::json& object, const char* key);
bool isNull(const nlohmann::json& value);

namespace detail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class Record, class Member>
void writeField(nlohmann::ordered_json& object, const Record& value, const Field<Record, Member>& field) {
    const Member& member = value.*field.member;
    if constexpr (IsOptional<Member>::value) {
        if (member) toJson(memberSlot(object, field.key), *member);
    } else {
        toJson(memberSlot(object, field.key), member);
    }
}

template <class Record, class Member>
bool writeFieldText(CompactJsonWriter& out, const Record& value, const Field<Record, Member>& field, bool& first) {
    const Member& member = value.*field.member;
    if constexpr (IsOptional<Member>::value) {
        if (!member) return true;
    }
    if (!first) out.put(',');
    first = false;
    if (!out.text(field.key)) return false;
    out.put(':');
    if constexpr (IsOptional<Member>::value) return writeJson(out, *member);
    else return writeJson(out, member);
}

template <class Record, class Member>
bool readField(const nlohmann::json& object, Record& decoded, const Field<Record, Member>& field) {
    const nlohmann::json* value = findMember(object, field.key);
    Member& member = decoded.*field.member;
    if constexpr (IsOptional<Member>::value) {
        if (!value || isNull(*value)) {
            member.reset();
            return true;
        }
        typename Member::value_type present{};
        if (!fromJson(*value, present)) return false;
        member = std::move(present);
        return true;
    } else {
        return value && fromJson(*value, member);
    }
}
}  // namespace detail

// Writes `value` as a JSON object with the table's keys in table order.
template <class Record, class... Fields>
void writeFields(nlohmann::ordered_json& out, const Record& value, const std::tuple<Fields...>& table) {
    nlohmann::ordered_json& object = beginObject(out);
    std::apply([&](const auto&... field) { (detail::writeField(object, value, field), ...); }, table);
}

// Writes the table's members of `value` as "key":value pairs inside an object being written, a comma
// before each but the object's first (`first` tells, and is cleared once one is written).
template <class Record, class... Fields>
bool writeMembersText(CompactJsonWriter& out, const Record& value, const std::tuple<Fields...>& table, bool& first) {
    return std::apply([&](const auto&... field) { return (detail::writeFieldText(out, value, field, first) && ...); },
                      table);
}

// Writes `value` as compact JSON text with the table's keys in table order: the bytes writeFields and
// CompactJsonWriter::write give, with no document in between. False when a member cannot be encoded.
template <class Record, class... Fields>
bool writeFieldsText(CompactJsonWriter& out, const Record& value, const std::tuple<Fields...>& table) {
    out.put('{');
    bool first = true;
    const bool ok = writeMembersText(out, value, table, first);
    out.put('}');
    return ok;
}

// Reads a JSON object through the table; `out` changes only when every key decodes. Keys the table
// does not name are ignored.
template <class Record, class... Fields>
bool readFields(const nlohmann::json& in, Record& out, const std::tuple<Fields...>& table) {
    if (!isObject(in)) return false;
    Record decoded;
    bool ok = std::apply([&](const auto&... field) { return (detail::readField(in, decoded, field) && ...); }, table);
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom::json_coding
