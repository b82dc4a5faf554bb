#include "AuthenConfigModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const AuthenConfigModel& value) {
    json_coding::ObjectWriter(out)
        .field("clientId", value.clientId)
        .field("token", value.token)
        .field("createTime", value.createTime);
}

bool fromJson(const nlohmann::json& in, AuthenConfigModel& out) {
    AuthenConfigModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("clientId", decoded.clientId)
                  .required("token", decoded.token)
                  .required("createTime", decoded.createTime)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
