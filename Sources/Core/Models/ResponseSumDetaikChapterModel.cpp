/*
 * Converts a detailed chapter summary, whose only key is "content". Unlike the key-idea form, it
 * has no "ideas" array.
 */
#include "ResponseSumDetaikChapterModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto responseSumDetaikChapterModelFields = json_coding::fields(
    json_coding::field("content", &ResponseSumDetaikChapterModel::content));
}  // namespace

void toJson(nlohmann::ordered_json& out, const ResponseSumDetaikChapterModel& value) {
    json_coding::writeFields(out, value, responseSumDetaikChapterModelFields);
}

bool fromJson(const nlohmann::json& in, ResponseSumDetaikChapterModel& out) {
    return json_coding::readFields(in, out, responseSumDetaikChapterModelFields);
}

}  // namespace vireloom
