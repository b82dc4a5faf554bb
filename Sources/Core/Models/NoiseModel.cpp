#include "NoiseModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const NoiseModel& value) {
    json_coding::ObjectWriter(out)
        .field("idNoise", value.idNoise)
        .field("icon", value.icon)
        .field("nameNoise", value.nameNoise)
        .field("audio", value.audio)
        .field("volume", value.volume);
}

bool fromJson(const nlohmann::json& in, NoiseModel& out) {
    NoiseModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("idNoise", decoded.idNoise)
                  .required("icon", decoded.icon)
                  .required("nameNoise", decoded.nameNoise)
                  .required("audio", decoded.audio)
                  .required("volume", decoded.volume)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
