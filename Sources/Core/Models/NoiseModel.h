/*
 * Declares the background-noise record and its JSON coding functions.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// One background-noise sound.
struct NoiseModel {
    std::string idNoise;
    std::string icon;
    std::string nameNoise;
    std::string audio;
    // Decoded from any JSON number that fits a 32-bit float, so 1 and 0.5 both read.
    float volume = 0;

    bool operator==(const NoiseModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const NoiseModel& value);
bool fromJson(const nlohmann::json& in, NoiseModel& out);

}  // namespace vireloom
