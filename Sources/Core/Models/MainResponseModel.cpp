#include "MainResponseModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const MessageResponse& value) {
    json_coding::ObjectWriter(out)
        .field("role", value.role)
        .field("content", value.content);
}

bool fromJson(const nlohmann::json& in, MessageResponse& out) {
    MessageResponse decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("role", decoded.role)
                  .required("content", decoded.content)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const ChoicesModel& value) {
    json_coding::ObjectWriter(out)
        .field("message", value.message);
}

bool fromJson(const nlohmann::json& in, ChoicesModel& out) {
    ChoicesModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("message", decoded.message)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const MainResponseModel& value) {
    json_coding::ObjectWriter(out)
        .field("choices", value.choices);
}

bool fromJson(const nlohmann::json& in, MainResponseModel& out) {
    MainResponseModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("choices", decoded.choices)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
