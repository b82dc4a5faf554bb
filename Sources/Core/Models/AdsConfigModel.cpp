#include "AdsConfigModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const InterstitalAdModel& value) {
    json_coding::ObjectWriter(out)
        .field("enable", value.enable)
        .field("time", value.time);
}

bool fromJson(const nlohmann::json& in, InterstitalAdModel& out) {
    InterstitalAdModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("enable", decoded.enable)
                  .required("time", decoded.time)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const BannerAdModel& value) {
    json_coding::ObjectWriter(out)
        .field("enable", value.enable);
}

bool fromJson(const nlohmann::json& in, BannerAdModel& out) {
    BannerAdModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("enable", decoded.enable)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const AdsConfigModel& value) {
    json_coding::ObjectWriter(out)
        .field("interstital", value.interstital)
        .field("banner", value.banner);
}

bool fromJson(const nlohmann::json& in, AdsConfigModel& out) {
    AdsConfigModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("interstital", decoded.interstital)
                  .required("banner", decoded.banner)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
