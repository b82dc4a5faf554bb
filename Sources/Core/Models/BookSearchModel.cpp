/*
 * Converts BookSearchModel to and from JSON through one four-entry key table that both toJson and
 * fromJson walk.
 */
#include "BookSearchModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto bookSearchModelFields = json_coding::fields(
    json_coding::field("title", &BookSearchModel::title),
    json_coding::field("subtitle", &BookSearchModel::subtitle),
    json_coding::field("author", &BookSearchModel::author),
    json_coding::field("chapters", &BookSearchModel::chapters));
}  // namespace

void toJson(nlohmann::ordered_json& out, const BookSearchModel& value) {
    json_coding::writeFields(out, value, bookSearchModelFields);
}

bool fromJson(const nlohmann::json& in, BookSearchModel& out) {
    return json_coding::readFields(in, out, bookSearchModelFields);
}

}  // namespace vireloom
