/*
 * Encodes the speech request body. The outer table puts the whole Input under the single key
 * "input", and the inner table writes its seven members under the service's snake-case names.
 * APIClient encodes a ReplicateRequest this way before posting it.
 */
#include "ReplicateRequest.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto inputFields = json_coding::fields(
    json_coding::field("prompt", &ReplicateRequest::Input::prompt),
    json_coding::field("voice", &ReplicateRequest::Input::voice),
    json_coding::field("speed", &ReplicateRequest::Input::speed),
    json_coding::field("style", &ReplicateRequest::Input::style),
    json_coding::field("stability", &ReplicateRequest::Input::stability),
    json_coding::field("language_code", &ReplicateRequest::Input::language_code),
    json_coding::field("similarity_boost", &ReplicateRequest::Input::similarity_boost));
}  // namespace

void toJson(nlohmann::ordered_json& out, const ReplicateRequest::Input& value) {
    json_coding::writeFields(out, value, inputFields);
}

bool fromJson(const nlohmann::json& in, ReplicateRequest::Input& out) {
    return json_coding::readFields(in, out, inputFields);
}

namespace {
// The service expects its settings nested one level down. A flat object with the Input keys at the
// top would not match this table.
constexpr auto replicateRequestFields = json_coding::fields(
    json_coding::field("input", &ReplicateRequest::input));
}  // namespace

void toJson(nlohmann::ordered_json& out, const ReplicateRequest& value) {
    json_coding::writeFields(out, value, replicateRequestFields);
}

bool fromJson(const nlohmann::json& in, ReplicateRequest& out) {
    return json_coding::readFields(in, out, replicateRequestFields);
}

}  // namespace vireloom
