#include "ReplicateRequest.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const ReplicateRequest::Input& value) {
    json_coding::ObjectWriter(out)
        .field("prompt", value.prompt)
        .field("voice", value.voice)
        .optional("speed", value.speed)
        .field("style", value.style)
        .field("stability", value.stability)
        .field("language_code", value.language_code)
        .field("similarity_boost", value.similarity_boost);
}

bool fromJson(const nlohmann::json& in, ReplicateRequest::Input& out) {
    ReplicateRequest::Input decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("prompt", decoded.prompt)
                  .required("voice", decoded.voice)
                  .optional("speed", decoded.speed)
                  .required("style", decoded.style)
                  .required("stability", decoded.stability)
                  .required("language_code", decoded.language_code)
                  .required("similarity_boost", decoded.similarity_boost)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const ReplicateRequest& value) {
    json_coding::ObjectWriter(out).field("input", value.input);
}

bool fromJson(const nlohmann::json& in, ReplicateRequest& out) {
    ReplicateRequest decoded;
    bool ok = json_coding::ObjectReader(in).required("input", decoded.input).ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
