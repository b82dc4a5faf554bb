#include "MainRequestModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const FormatType& value) {
    json_coding::ObjectWriter(out)
        .field("type", value.type);
}

bool fromJson(const nlohmann::json& in, FormatType& out) {
    FormatType decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("type", decoded.type)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const MessageModel& value) {
    json_coding::ObjectWriter(out)
        .field("role", value.role)
        .field("content", value.content);
}

bool fromJson(const nlohmann::json& in, MessageModel& out) {
    MessageModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("role", decoded.role)
                  .required("content", decoded.content)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const MainRequestModel& value) {
    json_coding::ObjectWriter(out)
        .field("model", value.model)
        .optional("response_format", value.response_format)
        .field("messages", value.messages);
}

bool fromJson(const nlohmann::json& in, MainRequestModel& out) {
    MainRequestModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("model", decoded.model)
                  .optional("response_format", decoded.response_format)
                  .required("messages", decoded.messages)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
