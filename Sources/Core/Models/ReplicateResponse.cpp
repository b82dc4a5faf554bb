#include "ReplicateResponse.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const ReplicateResponse::URLs& value) {
    json_coding::ObjectWriter(out).field("get", value.get);
}

bool fromJson(const nlohmann::json& in, ReplicateResponse::URLs& out) {
    ReplicateResponse::URLs decoded;
    bool ok = json_coding::ObjectReader(in).required("get", decoded.get).ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const ReplicateResponse& value) {
    json_coding::ObjectWriter(out)
        .field("id", value.id)
        .field("status", value.status)
        .optional("urls", value.urls);
}

bool fromJson(const nlohmann::json& in, ReplicateResponse& out) {
    ReplicateResponse decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("id", decoded.id)
                  .required("status", decoded.status)
                  .optional("urls", decoded.urls)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
