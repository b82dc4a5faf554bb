#include "CategoryModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const CategoryModel& value) {
    json_coding::ObjectWriter(out)
        .field("id", value.id)
        .field("title", value.title)
        .field("description", value.description)
        .field("icon", value.icon);
}

bool fromJson(const nlohmann::json& in, CategoryModel& out) {
    CategoryModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("id", decoded.id)
                  .required("title", decoded.title)
                  .required("description", decoded.description)
                  .required("icon", decoded.icon)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
