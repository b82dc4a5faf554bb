#include "ReadOptionModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const ReadOptionModel& value) {
    json_coding::ObjectWriter(out)
        .field("textSize", value.textSize)
        .field("textFont", value.textFont)
        .field("brightness", value.brightness)
        .field("bgColor", value.bgColor);
}

bool fromJson(const nlohmann::json& in, ReadOptionModel& out) {
    ReadOptionModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("textSize", decoded.textSize)
                  .required("textFont", decoded.textFont)
                  .required("brightness", decoded.brightness)
                  .required("bgColor", decoded.bgColor)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
