/*
 * Codes the chat request body and its two nested records through one key table per record. Writing
 * a MainRequestModel nests FormatType and each MessageModel through their own toJson. Reading
 * needs "model" and a "messages" array, where one bad message fails the whole request.
 * "response_format" may be missing or null and is then left empty.
 */
#include "MainRequestModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto formatTypeFields = json_coding::fields(
    json_coding::field("type", &FormatType::type));
}  // namespace

void toJson(nlohmann::ordered_json& out, const FormatType& value) {
    json_coding::writeFields(out, value, formatTypeFields);
}

bool fromJson(const nlohmann::json& in, FormatType& out) {
    return json_coding::readFields(in, out, formatTypeFields);
}

namespace {
constexpr auto messageModelFields = json_coding::fields(
    json_coding::field("role", &MessageModel::role),
    json_coding::field("content", &MessageModel::content));
}  // namespace

void toJson(nlohmann::ordered_json& out, const MessageModel& value) {
    json_coding::writeFields(out, value, messageModelFields);
}

bool fromJson(const nlohmann::json& in, MessageModel& out) {
    return json_coding::readFields(in, out, messageModelFields);
}

namespace {
// response_format is a std::optional, so writeFields leaves the key out entirely when it is empty
// rather than writing null.
constexpr auto mainRequestModelFields = json_coding::fields(
    json_coding::field("model", &MainRequestModel::model),
    json_coding::field("response_format", &MainRequestModel::response_format),
    json_coding::field("messages", &MainRequestModel::messages));
}  // namespace

void toJson(nlohmann::ordered_json& out, const MainRequestModel& value) {
    json_coding::writeFields(out, value, mainRequestModelFields);
}

bool fromJson(const nlohmann::json& in, MainRequestModel& out) {
    return json_coding::readFields(in, out, mainRequestModelFields);
}

}  // namespace vireloom
