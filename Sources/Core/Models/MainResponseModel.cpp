/*
 * Decodes the chat reply from the outside in: MainResponseModel needs a "choices" array, each
 * element goes through ChoicesModel's table, which needs a "message" object with string "role" and
 * "content". Every key is required, so a reply missing any of them fails as a whole and the target
 * keeps its earlier value; keys the tables do not name are ignored.
 */
#include "MainResponseModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto messageResponseFields = json_coding::fields(
    json_coding::field("role", &MessageResponse::role),
    json_coding::field("content", &MessageResponse::content));
}  // namespace

void toJson(nlohmann::ordered_json& out, const MessageResponse& value) {
    json_coding::writeFields(out, value, messageResponseFields);
}

bool fromJson(const nlohmann::json& in, MessageResponse& out) {
    return json_coding::readFields(in, out, messageResponseFields);
}

namespace {
constexpr auto choicesModelFields = json_coding::fields(
    json_coding::field("message", &ChoicesModel::message));
}  // namespace

void toJson(nlohmann::ordered_json& out, const ChoicesModel& value) {
    json_coding::writeFields(out, value, choicesModelFields);
}

bool fromJson(const nlohmann::json& in, ChoicesModel& out) {
    return json_coding::readFields(in, out, choicesModelFields);
}

namespace {
// An empty "choices" array decodes to an empty list; a value that is not an array fails.
constexpr auto mainResponseModelFields = json_coding::fields(
    json_coding::field("choices", &MainResponseModel::choices));
}  // namespace

void toJson(nlohmann::ordered_json& out, const MainResponseModel& value) {
    json_coding::writeFields(out, value, mainResponseModelFields);
}

bool fromJson(const nlohmann::json& in, MainResponseModel& out) {
    return json_coding::readFields(in, out, mainResponseModelFields);
}

}  // namespace vireloom
