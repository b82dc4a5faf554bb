#include "AdsModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const AdsModel& value) {
    json_coding::ObjectWriter(out)
        .field("interstitialLastTime", value.interstitialLastTime);
}

bool fromJson(const nlohmann::json& in, AdsModel& out) {
    AdsModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("interstitialLastTime", decoded.interstitialLastTime)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
