#include "ErrorModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const ErrorModel& value) {
    json_coding::ObjectWriter(out)
        .field("statusCode", value.statusCode)
        .field("message", value.message);
}

bool fromJson(const nlohmann::json& in, ErrorModel& out) {
    ErrorModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("statusCode", decoded.statusCode)
                  .required("message", decoded.message)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

ErrorModel makeErrorModel(std::int64_t code, std::string message) {
    return ErrorModel{std::to_string(code), std::move(message)};
}

}  // namespace vireloom
