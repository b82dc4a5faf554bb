#include "RatingPopupRCModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const RatingHomeModel& value) {
    json_coding::ObjectWriter(out)
        .field("enable", value.enable);
}

bool fromJson(const nlohmann::json& in, RatingHomeModel& out) {
    RatingHomeModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("enable", decoded.enable)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const CallAPIModel& value) {
    json_coding::ObjectWriter(out)
        .field("enable", value.enable)
        .field("count", value.count);
}

bool fromJson(const nlohmann::json& in, CallAPIModel& out) {
    CallAPIModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("enable", decoded.enable)
                  .required("count", decoded.count)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

void toJson(nlohmann::ordered_json& out, const RatingPopupRCModel& value) {
    json_coding::ObjectWriter(out)
        .field("home", value.home)
        .field("call_api", value.call_api);
}

bool fromJson(const nlohmann::json& in, RatingPopupRCModel& out) {
    RatingPopupRCModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("home", decoded.home)
                  .required("call_api", decoded.call_api)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
