/*
 * Codes the last chosen summary options as a JSON object of four required string ids; a missing
 * key, a null or a non-string value makes decoding fail and leaves the target unchanged.
 */
#include "OptionsSumModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto optionsSumModelFields = json_coding::fields(
    json_coding::field("sumFormat", &OptionsSumModel::sumFormat),
    json_coding::field("sumLength", &OptionsSumModel::sumLength),
    json_coding::field("tone", &OptionsSumModel::tone),
    json_coding::field("language", &OptionsSumModel::language));
}  // namespace

void toJson(nlohmann::ordered_json& out, const OptionsSumModel& value) {
    json_coding::writeFields(out, value, optionsSumModelFields);
}

bool fromJson(const nlohmann::json& in, OptionsSumModel& out) {
    return json_coding::readFields(in, out, optionsSumModelFields);
}

}  // namespace vireloom
