/*
 * Declares a summary language as two strings with JSON coders and member-by-member equality.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// One summary language.
struct CountryModel {
    std::string id;
    std::string language;

    bool operator==(const CountryModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const CountryModel& value);
bool fromJson(const nlohmann::json& in, CountryModel& out);

}  // namespace vireloom
