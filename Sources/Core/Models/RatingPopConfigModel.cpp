#include "RatingPopConfigModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const RatingPopConfigModel& value) {
    json_coding::ObjectWriter(out)
        .field("isFirstHome", value.isFirstHome)
        .field("count_create", value.count_create)
        .field("canShow", value.canShow)
        .field("didShow", value.didShow);
}

bool fromJson(const nlohmann::json& in, RatingPopConfigModel& out) {
    RatingPopConfigModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("isFirstHome", decoded.isFirstHome)
                  .required("count_create", decoded.count_create)
                  .required("canShow", decoded.canShow)
                  .required("didShow", decoded.didShow)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
