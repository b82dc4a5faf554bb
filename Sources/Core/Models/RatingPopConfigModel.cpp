/*
 * Converts RatingPopConfigModel to and from JSON through one field table, so writing and reading
 * use the same four keys. The key "count_create" keeps the member's snake-case spelling. Both
 * directions hand the per-key work to json_coding.
 */
#include "RatingPopConfigModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto ratingPopConfigModelFields = json_coding::fields(
    json_coding::field("isFirstHome", &RatingPopConfigModel::isFirstHome),
    json_coding::field("count_create", &RatingPopConfigModel::count_create),
    json_coding::field("canShow", &RatingPopConfigModel::canShow),
    json_coding::field("didShow", &RatingPopConfigModel::didShow));
}  // namespace

void toJson(nlohmann::ordered_json& out, const RatingPopConfigModel& value) {
    json_coding::writeFields(out, value, ratingPopConfigModelFields);
}

bool fromJson(const nlohmann::json& in, RatingPopConfigModel& out) {
    return json_coding::readFields(in, out, ratingPopConfigModelFields);
}

}  // namespace vireloom
