#include "BookModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto bookModelFields = json_coding::fields(
    json_coding::field("id", &BookModel::id),
    json_coding::field("title", &BookModel::title),
    json_coding::field("subtitle", &BookModel::subtitle),
    json_coding::field("thumb", &BookModel::thumb),
    json_coding::field("introduction", &BookModel::introduction),
    json_coding::field("author", &BookModel::author),
    json_coding::field("language", &BookModel::language),
    json_coding::field("open_time", &BookModel::openTime),
    json_coding::field("last_read_percent", &BookModel::lastReadPercent),
    json_coding::field("last_read_chapter", &BookModel::lastReadChapter),
    json_coding::field("is_done_summarise", &BookModel::isDoneSummarise),
    json_coding::field("created_date", &BookModel::createdDate),
    json_coding::field("id_category", &BookModel::idCategory),
    json_coding::field("chapters", &BookModel::chapters),
    json_coding::field("tone", &BookModel::tone),
    json_coding::field("format", &BookModel::format),
    json_coding::field("length", &BookModel::length));
}  // namespace

void toJson(nlohmann::ordered_json& out, const BookModel& value) {
    json_coding::writeFields(out, value, bookModelFields);
}

bool writeJson(CompactJsonWriter& out, const BookModel& value) {
    return json_coding::writeFieldsText(out, value, bookModelFields);
}

bool fromJson(const nlohmann::json& in, BookModel& out) {
    return json_coding::readFields(in, out, bookModelFields);
}

}  // namespace vireloom
