/*
 * Maps the stored ads record to and from JSON with one field table under the key
 * "interstitialLastTime".
 */
#include "AdsModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto adsModelFields = json_coding::fields(
    json_coding::field("interstitialLastTime", &AdsModel::interstitialLastTime));
}  // namespace

void toJson(nlohmann::ordered_json& out, const AdsModel& value) {
    json_coding::writeFields(out, value, adsModelFields);
}

// Passes readFields' answer through unchanged.
bool fromJson(const nlohmann::json& in, AdsModel& out) {
    return json_coding::readFields(in, out, adsModelFields);
}

}  // namespace vireloom
