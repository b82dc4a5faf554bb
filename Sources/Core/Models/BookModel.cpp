#include "BookModel.h"

namespace vireloom {

void toJson(nlohmann::ordered_json& out, const BookModel& value) {
    json_coding::ObjectWriter(out)
        .field("id", value.id)
        .field("title", value.title)
        .field("subtitle", value.subtitle)
        .field("thumb", value.thumb)
        .field("introduction", value.introduction)
        .field("author", value.author)
        .field("language", value.language)
        .field("open_time", value.openTime)
        .field("last_read_percent", value.lastReadPercent)
        .field("last_read_chapter", value.lastReadChapter)
        .field("is_done_summarise", value.isDoneSummarise)
        .field("created_date", value.createdDate)
        .field("id_category", value.idCategory)
        .field("chapters", value.chapters)
        .optional("tone", value.tone)
        .optional("format", value.format)
        .optional("length", value.length);
}

bool fromJson(const nlohmann::json& in, BookModel& out) {
    BookModel decoded;
    bool ok = json_coding::ObjectReader(in)
                  .required("id", decoded.id)
                  .required("title", decoded.title)
                  .required("subtitle", decoded.subtitle)
                  .required("thumb", decoded.thumb)
                  .required("introduction", decoded.introduction)
                  .required("author", decoded.author)
                  .required("language", decoded.language)
                  .required("open_time", decoded.openTime)
                  .required("last_read_percent", decoded.lastReadPercent)
                  .required("last_read_chapter", decoded.lastReadChapter)
                  .required("is_done_summarise", decoded.isDoneSummarise)
                  .required("created_date", decoded.createdDate)
                  .required("id_category", decoded.idCategory)
                  .required("chapters", decoded.chapters)
                  .optional("tone", decoded.tone)
                  .optional("format", decoded.format)
                  .optional("length", decoded.length)
                  .ok();
    if (ok) out = std::move(decoded);
    return ok;
}

}  // namespace vireloom
