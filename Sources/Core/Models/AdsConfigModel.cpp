/*
 * Writes and reads the three ads types to and from JSON, each through its own constant field
 * table, which is internal to this file. Each function is a thin wrapper over json_coding. The key
 * strings in a table are the stored format, so renaming one also changes what reading expects from
 * data already written.
 */
#include "AdsConfigModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
// The keys here match the member names, so the JSON object mirrors the struct.
constexpr auto interstitalAdModelFields = json_coding::fields(
    json_coding::field("enable", &InterstitalAdModel::enable),
    json_coding::field("time", &InterstitalAdModel::time));
}  // namespace

void toJson(nlohmann::ordered_json& out, const InterstitalAdModel& value) {
    json_coding::writeFields(out, value, interstitalAdModelFields);
}

bool fromJson(const nlohmann::json& in, InterstitalAdModel& out) {
    return json_coding::readFields(in, out, interstitalAdModelFields);
}

namespace {
constexpr auto bannerAdModelFields = json_coding::fields(
    json_coding::field("enable", &BannerAdModel::enable));
}  // namespace

void toJson(nlohmann::ordered_json& out, const BannerAdModel& value) {
    json_coding::writeFields(out, value, bannerAdModelFields);
}

bool fromJson(const nlohmann::json& in, BannerAdModel& out) {
    return json_coding::readFields(in, out, bannerAdModelFields);
}

namespace {
// The outer object holds the two objects above. The key "interstital" is spelled as the member is,
// and data already stored under it depends on that spelling.
constexpr auto adsConfigModelFields = json_coding::fields(
    json_coding::field("interstital", &AdsConfigModel::interstital),
    json_coding::field("banner", &AdsConfigModel::banner));
}  // namespace

void toJson(nlohmann::ordered_json& out, const AdsConfigModel& value) {
    json_coding::writeFields(out, value, adsConfigModelFields);
}

bool fromJson(const nlohmann::json& in, AdsConfigModel& out) {
    return json_coding::readFields(in, out, adsConfigModelFields);
}

}  // namespace vireloom
