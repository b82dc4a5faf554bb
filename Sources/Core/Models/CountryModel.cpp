/*
 * Converts CountryModel to and from JSON through one two-entry table (id and language) that both
 * directions share.
 */
#include "CountryModel.h"

#include "JsonFields.h"

namespace vireloom {

namespace {
constexpr auto countryModelFields = json_coding::fields(
    json_coding::field("id", &CountryModel::id),
    json_coding::field("language", &CountryModel::language));
}  // namespace

void toJson(nlohmann::ordered_json& out, const CountryModel& value) {
    json_coding::writeFields(out, value, countryModelFields);
}

bool fromJson(const nlohmann::json& in, CountryModel& out) {
    return json_coding::readFields(in, out, countryModelFields);
}

}  // namespace vireloom
