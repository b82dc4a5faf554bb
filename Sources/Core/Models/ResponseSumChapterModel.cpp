#include "ResponseSumChapterModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const ResponseSumChapterModel& value) {
    json_coding::ObjectWriter(out)
        .field("content", value.content)
        .field("ideas", value.ideas);
}

bool fromJson(const nlohmann::json& in, ResponseSumChapterModel& out) {
    ResponseSumChapterModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("content", decoded.content)
                  .required("ideas", decoded.ideas)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
