/*
 * Converts a key-idea chapter summary. "content" holds the summary text and "ideas" holds an array
 * of texts, whose order the vector keeps in both directions.
 */
#include "ResponseSumChapterModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto responseSumChapterModelFields = json_coding::fields(
    json_coding::field("content", &ResponseSumChapterModel::content),
    json_coding::field("ideas", &ResponseSumChapterModel::ideas));
}  // namespace

void toJson(nlohmann::ordered_json& out, const ResponseSumChapterModel& value) {
    json_coding::writeFields(out, value, responseSumChapterModelFields);
}

bool fromJson(const nlohmann::json& in, ResponseSumChapterModel& out) {
    return json_coding::readFields(in, out, responseSumChapterModelFields);
}

}  // namespace vireloom
