#include "CountryModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const CountryModel& value) {
    json_coding::ObjectWriter(out)
        .field("id", value.id)
        .field("language", value.language);
}

bool fromJson(const nlohmann::json& in, CountryModel& out) {
    CountryModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("id", decoded.id)
                  .required("language", decoded.language)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
