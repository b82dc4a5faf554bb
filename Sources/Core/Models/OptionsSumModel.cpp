#include "OptionsSumModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const OptionsSumModel& value) {
    json_coding::ObjectWriter(out)
        .field("sumFormat", value.sumFormat)
        .field("sumLength", value.sumLength)
        .field("tone", value.tone)
        .field("language", value.language);
}

bool fromJson(const nlohmann::json& in, OptionsSumModel& out) {
    OptionsSumModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("sumFormat", decoded.sumFormat)
                  .required("sumLength", decoded.sumLength)
                  .required("tone", decoded.tone)
                  .required("language", decoded.language)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
