/*
 * Maps the authentication model to and from JSON through one field table, whose three keys match
 * the member names.
 */
#include "AuthenConfigModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
// The key text is the stored format: renaming a key means data written under the old name is not
// read under the new one.
constexpr auto authenConfigModelFields = json_coding::fields(
    json_coding::field("clientId", &AuthenConfigModel::clientId),
    json_coding::field("token", &AuthenConfigModel::token),
    json_coding::field("createTime", &AuthenConfigModel::createTime));
}  // namespace

void toJson(nlohmann::ordered_json& out, const AuthenConfigModel& value) {
    json_coding::writeFields(out, value, authenConfigModelFields);
}

bool fromJson(const nlohmann::json& in, AuthenConfigModel& out) {
    return json_coding::readFields(in, out, authenConfigModelFields);
}

}  // namespace vireloom
