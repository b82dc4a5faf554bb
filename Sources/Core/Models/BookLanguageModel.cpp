#include "BookLanguageModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const BookLanguageModel& value) {
    json_coding::ObjectWriter(out)
        .field("title", value.title)
        .field("subtitle", value.subtitle)
        .field("author", value.author)
        .field("about", value.about)
        .field("chapters", value.chapters);
}

bool fromJson(const nlohmann::json& in, BookLanguageModel& out) {
    BookLanguageModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("title", decoded.title)
                  .required("subtitle", decoded.subtitle)
                  .required("author", decoded.author)
                  .required("about", decoded.about)
                  .required("chapters", decoded.chapters)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
