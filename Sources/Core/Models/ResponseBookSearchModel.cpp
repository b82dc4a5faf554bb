#include "ResponseBookSearchModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const ResponseBookSearchModel& value) {
    json_coding::ObjectWriter(out)
        .field("data", value.data);
}

bool fromJson(const nlohmann::json& in, ResponseBookSearchModel& out) {
    ResponseBookSearchModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("data", decoded.data)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
