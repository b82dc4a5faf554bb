/*
 * Declares the reader settings and their converters. The defaults are size 16, font 1, brightness
 * 1.0 and a "light" background; a value built before any decoding carries them.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// The reader's display settings.
struct ReadOptionModel {
    std::int64_t textSize = 16;
    std::int64_t textFont = 1;
    float brightness = 1.0f;
    std::string bgColor = "light";

    bool operator==(const ReadOptionModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const ReadOptionModel& value);
bool fromJson(const nlohmann::json& in, ReadOptionModel& out);

}  // namespace vireloom
