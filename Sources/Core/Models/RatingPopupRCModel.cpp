/*
 * Gives each of the three remote rating types its own field table and toJson/fromJson pair. The
 * outer table maps "home" and "call_api" onto members whose types use the inner converters
 * declared here. Both inner tables use the key "enable".
 */
#include "RatingPopupRCModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto ratingHomeModelFields = json_coding::fields(
    json_coding::field("enable", &RatingHomeModel::enable));
}  // namespace

void toJson(nlohmann::ordered_json& out, const RatingHomeModel& value) {
    json_coding::writeFields(out, value, ratingHomeModelFields);
}

bool fromJson(const nlohmann::json& in, RatingHomeModel& out) {
    return json_coding::readFields(in, out, ratingHomeModelFields);
}

namespace {
// CallAPIModel adds "count" to the shared "enable" key. Its default of 0 stays in any value that
// is built without reading JSON.
constexpr auto callAPIModelFields = json_coding::fields(
    json_coding::field("enable", &CallAPIModel::enable),
    json_coding::field("count", &CallAPIModel::count));
}  // namespace

void toJson(nlohmann::ordered_json& out, const CallAPIModel& value) {
    json_coding::writeFields(out, value, callAPIModelFields);
}

bool fromJson(const nlohmann::json& in, CallAPIModel& out) {
    return json_coding::readFields(in, out, callAPIModelFields);
}

namespace {
// The keys "home" and "call_api" match the member names exactly. Renaming either member in the
// header also changes the JSON those members read and write.
constexpr auto ratingPopupRCModelFields = json_coding::fields(
    json_coding::field("home", &RatingPopupRCModel::home),
    json_coding::field("call_api", &RatingPopupRCModel::call_api));
}  // namespace

void toJson(nlohmann::ordered_json& out, const RatingPopupRCModel& value) {
    json_coding::writeFields(out, value, ratingPopupRCModelFields);
}

bool fromJson(const nlohmann::json& in, RatingPopupRCModel& out) {
    return json_coding::readFields(in, out, ratingPopupRCModelFields);
}

}  // namespace vireloom
