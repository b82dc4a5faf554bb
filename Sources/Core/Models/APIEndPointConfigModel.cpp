/*
 * Each type's JSON writer and reader share one constant field table, so "text2speech" is both the
 * key written and the key read.
 */
#include "APIEndPointConfigModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto aPIEndPointConfigModelFields = json_coding::fields(
    json_coding::field("text2speech", &APIEndPointConfigModel::text2speech));
}  // namespace

void toJson(nlohmann::ordered_json& out, const APIEndPointConfigModel& value) {
    json_coding::writeFields(out, value, aPIEndPointConfigModelFields);
}

// Passes readFields' answer through unchanged.
bool fromJson(const nlohmann::json& in, APIEndPointConfigModel& out) {
    return json_coding::readFields(in, out, aPIEndPointConfigModelFields);
}

}  // namespace vireloom
