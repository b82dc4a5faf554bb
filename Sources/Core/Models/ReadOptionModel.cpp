/*
 * Serializes the reader's display settings with one key per member, each key spelled as its
 * member. brightness is a float and bgColor is text, so the JSON holds numbers for three keys and
 * a string for one.
 */
#include "ReadOptionModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto readOptionModelFields = json_coding::fields(
    json_coding::field("textSize", &ReadOptionModel::textSize),
    json_coding::field("textFont", &ReadOptionModel::textFont),
    json_coding::field("brightness", &ReadOptionModel::brightness),
    json_coding::field("bgColor", &ReadOptionModel::bgColor));
}  // namespace

void toJson(nlohmann::ordered_json& out, const ReadOptionModel& value) {
    json_coding::writeFields(out, value, readOptionModelFields);
}

bool fromJson(const nlohmann::json& in, ReadOptionModel& out) {
    return json_coding::readFields(in, out, readOptionModelFields);
}

}  // namespace vireloom
