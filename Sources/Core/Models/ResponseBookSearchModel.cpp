/*
 * Converts the book-list answer, whose only key "data" holds an array of BookSearchModel entries.
 * An empty array gives an empty data vector.
 */
#include "ResponseBookSearchModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto responseBookSearchModelFields = json_coding::fields(
    json_coding::field("data", &ResponseBookSearchModel::data));
}  // namespace

void toJson(nlohmann::ordered_json& out, const ResponseBookSearchModel& value) {
    json_coding::writeFields(out, value, responseBookSearchModelFields);
}

bool fromJson(const nlohmann::json& in, ResponseBookSearchModel& out) {
    return json_coding::readFields(in, out, responseBookSearchModelFields);
}

}  // namespace vireloom
