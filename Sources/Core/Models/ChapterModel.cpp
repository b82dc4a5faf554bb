/*
 * Converts ChapterModel to JSON either as a document (toJson) or as compact text written straight
 * from the fields (writeJson); the book's chapter array uses writeJson. All three functions share
 * one six-key table, so both spellings list the same keys.
 */
#include "ChapterModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto chapterModelFields = json_coding::fields(
    json_coding::field("id", &ChapterModel::id),
    json_coding::field("title", &ChapterModel::title),
    json_coding::field("content", &ChapterModel::content),
    json_coding::field("ideas", &ChapterModel::ideas),
    json_coding::field("is_done_summarise", &ChapterModel::isDoneSummarise),
    json_coding::field("chapter_audio", &ChapterModel::chapterAudio));
}  // namespace

void toJson(nlohmann::ordered_json& out, const ChapterModel& value) {
    json_coding::writeFields(out, value, chapterModelFields);
}

bool writeJson(CompactJsonWriter& out, const ChapterModel& value) {
    return json_coding::writeFieldsText(out, value, chapterModelFields);
}

bool fromJson(const nlohmann::json& in, ChapterModel& out) {
    return json_coding::readFields(in, out, chapterModelFields);
}

}  // namespace vireloom
