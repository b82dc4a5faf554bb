/*
 * Decodes the reply to a prediction-creation request: id and status as text, plus an optional
 * "urls" object whose single "get" key goes through the nested URLs table. APIClient then polls by
 * id and builds its own poll URL instead of using urls.get.
 */
#include "ReplicateResponse.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto uRLsFields = json_coding::fields(
    json_coding::field("get", &ReplicateResponse::URLs::get));
}  // namespace

void toJson(nlohmann::ordered_json& out, const ReplicateResponse::URLs& value) {
    json_coding::writeFields(out, value, uRLsFields);
}

bool fromJson(const nlohmann::json& in, ReplicateResponse::URLs& out) {
    return json_coding::readFields(in, out, uRLsFields);
}

namespace {
// "urls" maps onto an optional member, so a reply can be represented without it.
constexpr auto replicateResponseFields = json_coding::fields(
    json_coding::field("id", &ReplicateResponse::id),
    json_coding::field("status", &ReplicateResponse::status),
    json_coding::field("urls", &ReplicateResponse::urls));
}  // namespace

void toJson(nlohmann::ordered_json& out, const ReplicateResponse& value) {
    json_coding::writeFields(out, value, replicateResponseFields);
}

bool fromJson(const nlohmann::json& in, ReplicateResponse& out) {
    return json_coding::readFields(in, out, replicateResponseFields);
}

}  // namespace vireloom
