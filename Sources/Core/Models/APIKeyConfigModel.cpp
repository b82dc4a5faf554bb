#include "APIKeyConfigModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const APIKeyConfigModel& value) {
    json_coding::ObjectWriter(out)
        .field("text2speech", value.text2speech);
}

bool fromJson(const nlohmann::json& in, APIKeyConfigModel& out) {
    APIKeyConfigModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("text2speech", decoded.text2speech)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
