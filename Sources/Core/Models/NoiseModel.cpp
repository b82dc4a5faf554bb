/*
 * Codes one background-noise entry as a flat JSON object of four required strings and a float
 * "volume"; a missing key or a non-number volume fails the entry, and inside a list it fails the
 * whole list.
 */
#include "NoiseModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto noiseModelFields = json_coding::fields(
    json_coding::field("idNoise", &NoiseModel::idNoise),
    json_coding::field("icon", &NoiseModel::icon),
    json_coding::field("nameNoise", &NoiseModel::nameNoise),
    json_coding::field("audio", &NoiseModel::audio),
    json_coding::field("volume", &NoiseModel::volume));
}  // namespace

void toJson(nlohmann::ordered_json& out, const NoiseModel& value) {
    json_coding::writeFields(out, value, noiseModelFields);
}

bool fromJson(const nlohmann::json& in, NoiseModel& out) {
    return json_coding::readFields(in, out, noiseModelFields);
}

}  // namespace vireloom
