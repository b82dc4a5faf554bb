#include "BookSearchModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const BookSearchModel& value) {
    json_coding::ObjectWriter(out)
        .field("title", value.title)
        .field("subtitle", value.subtitle)
        .field("author", value.author)
        .field("chapters", value.chapters);
}

bool fromJson(const nlohmann::json& in, BookSearchModel& out) {
    BookSearchModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("title", decoded.title)
                  .required("subtitle", decoded.subtitle)
                  .required("author", decoded.author)
                  .required("chapters", decoded.chapters)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
