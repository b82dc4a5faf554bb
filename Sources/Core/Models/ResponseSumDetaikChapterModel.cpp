#include "ResponseSumDetaikChapterModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const ResponseSumDetaikChapterModel& value) {
    json_coding::ObjectWriter(out)
        .field("content", value.content);
}

bool fromJson(const nlohmann::json& in, ResponseSumDetaikChapterModel& out) {
    ResponseSumDetaikChapterModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("content", decoded.content)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
