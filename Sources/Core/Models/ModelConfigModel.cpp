#include "ModelConfigModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const SpeechConfigModel& value) {
    json_coding::ObjectWriter(out)
        .field("voice", value.voice)
        .field("style", value.style)
        .field("speed", value.speed)
        .field("stability", value.stability)
        .field("similarity_boost", value.similarity_boost);
}

bool fromJson(const nlohmann::json& in, SpeechConfigModel& out) {
    SpeechConfigModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("voice", decoded.voice)
                  .required("style", decoded.style)
                  .required("speed", decoded.speed)
                  .required("stability", decoded.stability)
                  .required("similarity_boost", decoded.similarity_boost)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const ModelConfigModel& value) {
    json_coding::ObjectWriter(out)
        .field("main", value.main)
        .field("search", value.search)
        .field("text2speech", value.text2speech);
}

bool fromJson(const nlohmann::json& in, ModelConfigModel& out) {
    ModelConfigModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("main", decoded.main)
                  .required("search", decoded.search)
                  .required("text2speech", decoded.text2speech)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
