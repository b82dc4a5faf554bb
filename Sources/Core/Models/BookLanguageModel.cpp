/*
 * Converts BookLanguageModel to and from JSON through a single five-entry key table that both
 * directions share, so the two always agree on key names.
 */
#include "BookLanguageModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto bookLanguageModelFields = json_coding::fields(
    json_coding::field("title", &BookLanguageModel::title),
    json_coding::field("subtitle", &BookLanguageModel::subtitle),
    json_coding::field("author", &BookLanguageModel::author),
    json_coding::field("about", &BookLanguageModel::about),
    json_coding::field("chapters", &BookLanguageModel::chapters));
}  // namespace

void toJson(nlohmann::ordered_json& out, const BookLanguageModel& value) {
    json_coding::writeFields(out, value, bookLanguageModelFields);
}

bool fromJson(const nlohmann::json& in, BookLanguageModel& out) {
    return json_coding::readFields(in, out, bookLanguageModelFields);
}

}  // namespace vireloom
