/*
 * Converts BookFullOptionModel to and from JSON through one table of key and member pairs. toJson
 * and fromJson both walk the same table, so renaming a key there changes reading and writing
 * together.
 */
#include "BookFullOptionModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
// Eight entries, one per member: chapters maps to a list of strings and the other seven map to
// single strings.
constexpr auto bookFullOptionModelFields = json_coding::fields(
    json_coding::field("title", &BookFullOptionModel::title),
    json_coding::field("subtitle", &BookFullOptionModel::subtitle),
    json_coding::field("author", &BookFullOptionModel::author),
    json_coding::field("about", &BookFullOptionModel::about),
    json_coding::field("length", &BookFullOptionModel::length),
    json_coding::field("tone", &BookFullOptionModel::tone),
    json_coding::field("format", &BookFullOptionModel::format),
    json_coding::field("chapters", &BookFullOptionModel::chapters));
}  // namespace

void toJson(nlohmann::ordered_json& out, const BookFullOptionModel& value) {
    json_coding::writeFields(out, value, bookFullOptionModelFields);
}

bool fromJson(const nlohmann::json& in, BookFullOptionModel& out) {
    return json_coding::readFields(in, out, bookFullOptionModelFields);
}

}  // namespace vireloom
