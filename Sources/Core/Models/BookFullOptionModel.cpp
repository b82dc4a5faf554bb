#include "BookFullOptionModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const BookFullOptionModel& value) {
    json_coding::ObjectWriter(out)
        .field("title", value.title)
        .field("subtitle", value.subtitle)
        .field("author", value.author)
        .field("about", value.about)
        .field("length", value.length)
        .field("tone", value.tone)
        .field("format", value.format)
        .field("chapters", value.chapters);
}

bool fromJson(const nlohmann::json& in, BookFullOptionModel& out) {
    BookFullOptionModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("title", decoded.title)
                  .required("subtitle", decoded.subtitle)
                  .required("author", decoded.author)
                  .required("about", decoded.about)
                  .required("length", decoded.length)
                  .required("tone", decoded.tone)
                  .required("format", decoded.format)
                  .required("chapters", decoded.chapters)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
