/*
 * Maps the key model to and from JSON through one field table, so its single key is written and
 * read as "text2speech".
 */
#include "APIKeyConfigModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto aPIKeyConfigModelFields = json_coding::fields(
    json_coding::field("text2speech", &APIKeyConfigModel::text2speech));
}  // namespace

void toJson(nlohmann::ordered_json& out, const APIKeyConfigModel& value) {
    json_coding::writeFields(out, value, aPIKeyConfigModelFields);
}

// Passes readFields' answer through unchanged.
bool fromJson(const nlohmann::json& in, APIKeyConfigModel& out) {
    return json_coding::readFields(in, out, aPIKeyConfigModelFields);
}

}  // namespace vireloom
