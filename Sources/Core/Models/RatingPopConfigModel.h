/*
 * Declares the stored rating-prompt state and its JSON converters. A value built without decoding
 * starts with isFirstHome true, count_create 1, and canShow and didShow both false.
 */
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Models/JsonCoding.h"

namespace vireloom {

// The stored state of the two rating prompts.
struct RatingPopConfigModel {
    bool isFirstHome = true;
    std::int64_t count_create = 1;
    bool canShow = false;
    bool didShow = false;

    bool operator==(const RatingPopConfigModel&) const = default;
};

void toJson(nlohmann::ordered_json& out, const RatingPopConfigModel& value);
bool fromJson(const nlohmann::json& in, RatingPopConfigModel& out);

}  // namespace vireloom
