#include "APIEndPointConfigModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const APIEndPointConfigModel& value) {
    json_coding::ObjectWriter(out)
        .field("text2speech", value.text2speech);
}

bool fromJson(const nlohmann::json& in, APIEndPointConfigModel& out) {
    APIEndPointConfigModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("text2speech", decoded.text2speech)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
