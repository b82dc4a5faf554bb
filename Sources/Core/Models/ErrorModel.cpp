/*
 * JSON coders for ErrorModel, keyed statusCode and message, plus makeErrorModel, which turns a
 * numeric failure into a displayable record.
 */
#include "ErrorModel.h"

#include "JsonFields.h"
#include "Platform/TextBounds.h"

namespace vireloom {

namespace {
constexpr auto errorModelFields = json_coding::fields(
    json_coding::field("statusCode", &ErrorModel::statusCode),
    json_coding::field("message", &ErrorModel::message));
}  // namespace

void toJson(nlohmann::ordered_json& out, const ErrorModel& value) {
    json_coding::writeFields(out, value, errorModelFields);
}

bool fromJson(const nlohmann::json& in, ErrorModel& out) {
    return json_coding::readFields(in, out, errorModelFields);
}

ErrorModel makeErrorModel(std::int64_t code, std::string message) {
    // std::to_string writes the code in plain decimal, and the message is cut to kShownTextLimit
    // by boundedText.
    return ErrorModel{std::to_string(code), boundedText(message, kShownTextLimit)};
}

}  // namespace vireloom
